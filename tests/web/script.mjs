// The key script (game.keys) as the browser test reads it; web_reference reads the same file.
export function readScript(text) {
  const games = [];
  for (const raw of text.split('\n')) {
    const words = raw.replace(/#.*/, '').trim().split(/\s+/).filter(Boolean);
    if (words.length === 0) continue;
    const [kind, ...rest] = words;
    if (kind === 'game') {
      const language = rest.find((w) => w.startsWith('language='));
      games.push({ name: rest[0] || '', touch: rest.includes('touch'), language: language ? language.slice(9) : '', runs: [] });
    } else if (kind === 'run') {
      const run = { seed: 0, clock: '20:00', settings: [], steps: [] };
      for (const w of rest) {
        if (w.startsWith('seed=')) run.seed = Number(w.slice(5));
        else if (w.startsWith('clock=')) run.clock = w.slice(6);
        else if (w.startsWith('set:')) run.settings.push(w.slice(4));
      }
      games[games.length - 1].runs.push(run);
    } else if (kind === 'step') {
      const runs = games[games.length - 1].runs;
      runs[runs.length - 1].steps.push(rest);
    }
  }
  return games;
}
