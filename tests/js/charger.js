// Loads shipped page scripts, unchanged, into a fresh vm context with stubs for what a browser
// would give them. Returns the context, whose globals are the scripts' globals.
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const RACINE = path.resolve(__dirname, '..', '..');
// pages/donnees.js is joined from its fragments: the tests always load their latest state.
require('../../tools/gen-donnees.js').joindre();

// A localStorage that keeps text values, like the browser's.
class StockageMemoire {
  constructor(depart = {}) { this.m = new Map(Object.entries(depart)); }
  get length() { return this.m.size; }
  key(i) { return [...this.m.keys()][i] ?? null; }
  getItem(k) { return this.m.has(String(k)) ? this.m.get(String(k)) : null; }
  setItem(k, v) { this.m.set(String(k), String(v)); }
  removeItem(k) { this.m.delete(String(k)); }
  clear() { this.m.clear(); }
}

// fichiers: paths relative to the repository root, loaded in order into one shared scope, after
// pages/balisage.js.
// options.globals: extra globals (stubs) put on the window before the scripts run.
function charger(fichiers, options = {}) {
  const fenetre = {
    console,
    setTimeout, clearTimeout, setInterval, clearInterval, queueMicrotask,
    URL, URLSearchParams, TextEncoder, TextDecoder, Intl, structuredClone,
    localStorage: new StockageMemoire(options.stockage),
    sessionStorage: new StockageMemoire(),
    navigator: { userAgent: 'Node', language: 'fr-FR', platform: 'Linux' },
    location: { href: 'http://localhost/', hash: '', search: '', pathname: '/', protocol: 'http:' },
    ...options.globals,
  };
  fenetre.window = fenetre;
  fenetre.self = fenetre;
  fenetre.globalThis = fenetre;
  const contexte = vm.createContext(fenetre);
  // Every page loads the markup tag before its own scripts.
  const tous = fichiers.includes('pages/balisage.js') ? fichiers : ['pages/balisage.js', ...fichiers];
  for (const f of tous) {
    const chemin = path.join(RACINE, f);
    vm.runInContext(fs.readFileSync(chemin, 'utf8'), contexte, { filename: chemin });
  }
  return contexte;
}

// Waits until condition() gives a true value (or a promise of one) and returns it; fails, naming what
// was awaited, after `delai` ms. A test waits for what it stands for, never for a fixed time. The
// real timer is kept from load time: a test may mock the global one.
const plusTard = setTimeout;
async function attendreQue(condition, quoi, delai = 10000) {
  const fin = Date.now() + delai;
  for (;;) {
    const v = await condition();
    if (v) return v;
    if (Date.now() > fin) throw new Error(`toujours pas au bout de ${delai} ms : ${quoi}`);
    await new Promise((r) => plusTard(r, 2));
  }
}

module.exports = { charger, attendreQue, StockageMemoire, RACINE };
