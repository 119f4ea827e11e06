// A phone far away: the real host in party mode with no sound device, a phone page that joins
// mid-song through a proxy that delays and jitters every byte both ways (on the loopback), far
// music on, and once it has caught up, the phone's own chip samples (before resampling) equal
// the host's at the same chip samples.
//   node tests/party/far_music.mjs --bravik BUILD/bravik --data BUILD/data --web WEB/page
import { spawn } from 'node:child_process';
import { copyFileSync, cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createServer, connect } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from '../web/browser.mjs';
import { Checks, options } from './checks.mjs';
import { openPhone } from './phones.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const args = options();
const checks = new Checks();
const chipRate = 49716;

// Every chunk each way waits 150 ms +/- 100 ms, in order: a chunk never overtakes the one
// before it, as on one TCP stream. One timer at a time per direction, since timers of
// different lengths due in the same millisecond may fire in any order (and a chunk
// overtaking another scrambles the HTTP and WebSocket streams).
function delayingProxy(targetPort) {
  const delay = () => 50 + Math.random() * 200;
  const pipe = (from, to) => {
    const waiting = [];  // {due, chunk}, chunk null for the end
    let due = 0;
    let timer = null;
    const next = () => {
      timer = null;
      while (waiting.length > 0 && waiting[0].due <= Date.now()) {
        const { chunk } = waiting.shift();
        if (to.destroyed) continue;
        if (chunk === null) to.end();
        else to.write(chunk);
      }
      if (waiting.length > 0) timer = setTimeout(next, waiting[0].due - Date.now());
    };
    const later = (chunk) => {
      due = Math.max(due, Date.now() + delay());
      waiting.push({ due, chunk });
      if (timer === null) timer = setTimeout(next, waiting[0].due - Date.now());
    };
    from.on('data', (chunk) => later(chunk));
    from.on('end', () => later(null));
    from.on('error', () => to.destroy());
  };
  const server = createServer((phone) => {
    const host = connect(targetPort, '127.0.0.1');
    pipe(phone, host);
    pipe(host, phone);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function startHost(folder, page) {
  for (const file of readdirSync(args.data)) if (/\.(dat|amd)$/i.test(file)) copyFileSync(join(args.data, file), join(folder, file));
  const screens = join(folder, 'screens.jsonl');
  const dump = join(folder, 'music.raw');
  const child = spawn('python3', [join(here, 'pty_host.py'), '--columns', '120', '--rows', '40', '--log',
    join(folder, 'terminal.log'), '--', args.bravik, '--terminal', '--party', '--party-address', '127.0.0.1',
    '--party-port', '0', '--folder', folder], {
    env: { ...process.env, TERM: 'xterm-256color', LANG: 'C.UTF-8', SDL_AUDIODRIVER: 'none',
      BRAVIK_PARTY_SCREENS: screens, BRAVIK_PARTY_MUSIC_DUMP: dump, BRAVIK_PARTY_PAGE: page },
    stdio: ['pipe', 'inherit', 'inherit'],
  });
  // The room's link as the join panel shows it in the terminal.
  const log = join(folder, 'terminal.log');
  const url = () => {
    if (!existsSync(log)) return null;
    const m = /http:\/\/127\.0\.0\.1:\d+\/[A-Z0-9]{4,8}\//.exec(readFileSync(log, 'latin1'));
    return m ? m[0] : null;
  };
  // The host's samples from chip sample `start` on, as it rendered them.
  const samples = () => {
    if (!existsSync(dump)) return null;
    const bytes = readFileSync(dump);
    const newline = bytes.indexOf(10);
    const start = Number(/start (\d+)/.exec(bytes.subarray(0, newline).toString())[1]);
    const body = bytes.subarray(newline + 1);
    return { start, at: (i) => body.readInt16LE(2 * (i - start)), count: Math.floor(body.length / 2) };
  };
  return {
    url, samples, type: (text) => child.stdin.write(text),
    stop: async () => {
      child.stdin.write('\x03');
      for (let i = 0; i < 30 && child.exitCode === null; ++i) await sleep(100);
      if (child.exitCode === null) child.kill('SIGKILL');
    },
  };
}

async function main() {
  const folder = mkdtempSync(join(tmpdir(), 'bravik-far-music-'));
  // The page as the host serves it where the web build was made: the party's files and the chip's.
  const page = join(folder, 'page');
  const partyPage = args.party ?? join(dirname(args.bravik), 'party');
  cpSync(partyPage, page, { recursive: true });
  for (const file of ['chip-worklet.js', 'bravik-chip.wasm']) copyFileSync(join(args.web, file), join(page, file));

  const host = startHost(folder, page);
  const { browser, close } = await launchBrowser();
  try {
    for (let i = 0; i < 100 && !host.url(); ++i) await sleep(100);
    if (!checks.check(host.url() !== null, 'the host said its link')) return;
    const hostUrl = new URL(host.url());
    const proxy = await delayingProxy(Number(hostUrl.port));
    host.type('\r');  // past the join screen, into the game and its first song
    await sleep(3000);  // the song has been going for a while
    const phone = await openPhone(browser, 'far', `http://127.0.0.1:${proxy.address().port}${hostUrl.pathname}`);
    await phone.open(`http://127.0.0.1:${proxy.address().port}${hostUrl.pathname}`);
    const music = () => phone.page.evaluate(() => window.bravikFarMusic?.state() ?? null);
    for (let i = 0; i < 100 && !(await music())?.button; ++i) await sleep(100);
    const before = await music();
    if (!checks.check(before?.button === 'Music on', `the phone offers music (${JSON.stringify(before)})`)) return;
    await phone.page.click('#music-toggle');
    let state = null;
    for (let i = 0; i < 100 && !(state = await music())?.started; ++i) await sleep(100);
    if (!checks.check(state?.started, `the phone's chip started from the host's (${JSON.stringify(state)})`)) return;
    await sleep(3000);  // caught up
    const recorded = await phone.page.evaluate(() => window.bravikFarMusic.record(2 * 49716));
    await sleep(1500);  // the host has rendered past them
    state = await music();
    const hostSamples = host.samples();
    checks.check(hostSamples && recorded.from >= hostSamples.start
      && recorded.from + recorded.samples.length <= hostSamples.start + hostSamples.count,
      `the host's dump covers the phone's window (${recorded.from}, host ${hostSamples?.start}+${hostSamples?.count})`);
    let differ = 0;
    let sounding = 0;
    for (let i = 0; i < recorded.samples.length; ++i) {
      if (recorded.samples[i] !== hostSamples.at(recorded.from + i)) ++differ;
      if (recorded.samples[i] !== 0) ++sounding;
    }
    checks.check(sounding > chipRate / 10, `the phone's window has music in it (${sounding} samples not 0)`);
    checks.check(differ === 0, `the phone's chip samples equal the host's (${differ} of ${recorded.samples.length} differ)`);
    const behind = state.behind / chipRate;
    checks.check(behind > 0.2 && behind < 0.7, `the phone plays some 400 ms behind the host (${behind.toFixed(3)} s)`);
    checks.check(state.late === 0, `no write came late (${state.late})`);
    checks.check(phone.problems.length === 0, `no problems on the page: ${phone.problems.join('; ')}`);
    proxy.close();
  } finally {
    await close();
    await host.stop();
    rmSync(folder, { recursive: true, force: true });
  }
}

await main();
checks.finish('far music');
