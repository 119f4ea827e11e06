// The party's host for the browser tests: the real program in party mode, on 127.0.0.1, in
// the terminal front end under a pseudo-terminal (pty_host.py) so the tests can type at the
// host's own keyboard. The host appends its screen at each wait to the file named by
// BRAVIK_PARTY_SCREENS (one JSON line per wait), which the tests compare with the phones.
import { spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// The terminal's keys as a VT100 sends them.
export const terminalKeys = { up: '\x1b[A', down: '\x1b[B', enter: '\r', esc: '\x1b', f9: '\x1b[20~' };

export async function startHost({ bravik, data, codePage = '437', columns = 120, rows = 40 }) {
  const folder = mkdtempSync(join(tmpdir(), 'bravik-party-'));
  for (const file of readdirSync(data)) if (/\.(dat|amd)$/i.test(file)) copyFileSync(join(data, file), join(folder, file));
  const screensFile = join(folder, 'screens.jsonl');
  const logFile = join(folder, 'terminal.log');
  const port = await freePort();
  const child = spawn('python3', [join(here, 'pty_host.py'), '--columns', String(columns), '--rows', String(rows),
    '--log', logFile, '--', bravik, '--terminal', '--party', '--party-address', '127.0.0.1', '--party-port',
    String(port), '--codepage', codePage, '--folder', folder], {
    env: { ...process.env, TERM: 'xterm-256color', LANG: 'C.UTF-8', BRAVIK_PARTY_SCREENS: screensFile },
    stdio: ['pipe', 'inherit', 'inherit'],
  });
  let exited = null;
  child.on('exit', (code, signal) => { exited = { code, signal }; });
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; ; ++i) {
    if (exited) throw new Error(`the host ended at its start (${JSON.stringify(exited)}); its terminal: ${logFile}`);
    try {
      const response = await fetch(`${base}/`);
      if (response.ok) break;
    } catch {
      // not listening yet
    }
    if (i > 100) throw new Error('the host did not start serving within 10 s');
    await sleep(100);
  }

  const screens = () => {
    if (!existsSync(screensFile)) return [];
    // The last line may be half written yet: only whole lines count.
    const lines = readFileSync(screensFile, 'utf8').split('\n');
    lines.pop();
    return lines.filter((l) => l.trim() !== '').map((l) => JSON.parse(l));
  };
  return {
    base,
    port,
    folder,
    screens,
    // The room code of the game now: the last line that names one.
    code: () => {
      const named = screens().filter((s) => typeof s.code === 'string');
      if (named.length) return named[named.length - 1].code;
      // Else the link as the join panel shows it in the terminal, the last one drawn.
      const links = [...(existsSync(logFile) ? readFileSync(logFile, 'latin1') : '')
        .matchAll(new RegExp(`127\\.0\\.0\\.1:${port}/([A-Z0-9]{4,8})/`, 'g'))];
      return links.length ? links[links.length - 1][1] : null;
    },
    // The last wait's screen.
    screen: () => screens().filter((s) => typeof s.cells === 'string').at(-1) ?? null,
    type: (text) => child.stdin.write(text),
    get exited() { return exited; },
    terminalLog: () => (existsSync(logFile) ? readFileSync(logFile) : Buffer.alloc(0)),
    stop: async () => {
      if (!exited) {
        child.stdin.write('\x03');
        for (let i = 0; i < 30 && !exited; ++i) await sleep(100);
        if (!exited) child.kill('SIGKILL');
      }
      rmSync(folder, { recursive: true, force: true });
    },
  };
}
