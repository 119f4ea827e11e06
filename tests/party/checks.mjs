// What the party's test programs share: their --name value options, and checks that count
// their failures and say what failed, so that one run reports every fault it meets.
export function options(argv = process.argv.slice(2)) {
  const named = {};
  for (let i = 0; i + 1 < argv.length; ++i) if (argv[i].startsWith('--')) named[argv[i].slice(2)] = argv[i + 1];
  return named;
}

export class Checks {
  failures = 0;

  // True when `ok`; else the failure is counted and told.
  check(ok, what) {
    if (!ok) {
      ++this.failures;
      console.error(`FAIL: ${what}`);
    }
    return ok;
  }

  // The end of the program: its summary and exit status.
  finish(name) {
    if (this.failures > 0) {
      console.error(`${name}: ${this.failures} failure(s)`);
      process.exit(1);
    }
    console.log(`${name}: all passed`);
  }
}
