// The names each served page script publishes: what it adds to the window object, plus the
// top-level const, let and class bindings that every later script of the page also sees. Each script
// runs in a bare context whose document finds nothing; the lists expected
// are in noms-publies.json (Zezevovovo's six scripts: noms-publies-diligences.json). A name that
// appears or goes away must be decided there, so that the scope of a page cannot grow by accident.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const acorn = require('acorn');
const { RACINE } = require('./charger');
const { documentFactice, elementFactice } = require('./diligences-charger');
const { joindre, SCRIPTS } = require('../../tools/gen-diligences.js');

const ATTENDUS = {
  ...require('./noms-publies.json'),
  ...require('./noms-publies-diligences.json'),
};

function contexteNu() {
  const fenetre = {
    console: { log() {}, warn() {}, error() {}, info() {}, debug() {} },
    setTimeout: () => 0, clearTimeout() {}, setInterval: () => 0, clearInterval() {},
    requestAnimationFrame: () => 0, cancelAnimationFrame() {}, queueMicrotask() {},
    URL, URLSearchParams, TextEncoder, TextDecoder, Intl, structuredClone, crypto: globalThis.crypto,
    atob, btoa, Promise, Map, Set, WeakMap, Date, Math, JSON, RegExp, Error,
    addEventListener() {}, removeEventListener() {}, dispatchEvent: () => true,
    matchMedia: () => ({ matches: false, addEventListener() {}, addListener() {} }),
    fetch: () => new Promise(() => {}),
    location: { href: 'http://localhost/page.html', hash: '', search: '', pathname: '/page.html', protocol: 'http:', host: 'localhost' },
    navigator: { userAgent: 'Node', language: 'fr-FR', platform: 'Linux', serviceWorker: undefined },
    history: { replaceState() {}, pushState() {} },
    innerWidth: 1280, innerHeight: 860, devicePixelRatio: 1,
  };
  const stockage = () => ({ length: 0, key: () => null, getItem: () => null, setItem() {}, removeItem() {}, clear() {} });
  Object.assign(fenetre, {
    document: documentFactice(), localStorage: stockage(), sessionStorage: stockage(),
    getComputedStyle: () => ({ getPropertyValue: () => '' }),
    Event: class {}, CustomEvent: class {}, MutationObserver: class { observe() {} disconnect() {} },
    ResizeObserver: class { observe() {} disconnect() {} }, IntersectionObserver: class { observe() {} disconnect() {} },
    HTMLElement: class {}, Element: class {}, Node: class {}, Image: class {}, Blob: class {}, File: class {},
    FileReader: class {}, DOMException: class extends Error {}, XMLHttpRequest: class {},
  });
  // Elements whose style takes custom properties, as the text-scale script sets one at load.
  const element = () => Object.assign(elementFactice(), { style: { setProperty() {}, removeProperty() {}, getPropertyValue: () => '' } });
  Object.assign(fenetre.document, { documentElement: element(), body: element(), head: element(), createElement: element });
  fenetre.window = fenetre;
  fenetre.self = fenetre;
  fenetre.globalThis = fenetre;
  return vm.createContext(fenetre);
}

// The const, let and class declarations at a script's top level.
function lexicaux(texte) {
  const noms = [];
  for (const n of acorn.parse(texte, { ecmaVersion: 'latest', sourceType: 'script' }).body) {
    if (n.type === 'ClassDeclaration') noms.push(n.id.name);
    if (n.type === 'VariableDeclaration' && n.kind !== 'var') {
      for (const d of n.declarations) {
        // A destructuring pattern: the names it binds.
        (function lier(p) {
          if (!p) return;
          if (p.type === 'Identifier') noms.push(p.name);
          else if (p.type === 'ObjectPattern') p.properties.forEach((x) => lier(x.type === 'RestElement' ? x.argument : x.value));
          else if (p.type === 'ArrayPattern') p.elements.forEach(lier);
          else if (p.type === 'RestElement') lier(p.argument);
          else if (p.type === 'AssignmentPattern') lier(p.left);
        })(d.id);
      }
    }
  }
  return noms;
}

// Runs the scripts in order in one context; for each, the sorted names it published.
function publies(fichiers) {
  const contexte = contexteNu();
  const resultat = {};
  for (const f of fichiers) {
    const avant = new Set(Object.getOwnPropertyNames(contexte));
    const texte = fs.readFileSync(path.join(RACINE, f), 'utf8');
    vm.runInContext(texte, contexte, { filename: f });
    const noms = Object.getOwnPropertyNames(contexte).filter((n) => !avant.has(n)).concat(lexicaux(texte));
    resultat[f] = [...new Set(noms)].sort();
  }
  return resultat;
}

function comparer(obtenus) {
  for (const [f, noms] of Object.entries(obtenus)) {
    assert.ok(ATTENDUS[f], `${f} : aucune liste attendue dans noms-publies*.json`);
    const attendus = [...ATTENDUS[f]].sort();
    assert.deepStrictEqual({ [f]: noms }, { [f]: attendus },
      `${f} : publiés en trop ${JSON.stringify(noms.filter((n) => !attendus.includes(n)))}, ` +
      `manquants ${JSON.stringify(attendus.filter((n) => !noms.includes(n)))}`);
  }
}

const partages = fs.readdirSync(path.join(RACINE, 'pages'))
  .filter((n) => n.endsWith('.js') && n !== 'sw.js')  // sw.js runs in the service worker, not a page
  .map((n) => 'pages/' + n);

test('chaque script partagé, chargé seul, publie ce qui est attendu', () => {
  joindre();  // donnees.js is joined by the loader; Zezevovovo's scripts here
  // Alone, but after the markup script, which every page loads first.
  for (const f of partages) comparer(publies(f === 'pages/balisage.js' ? [f] : ['pages/balisage.js', f]));
});

test('les scripts de Dodevozez, dans leur ordre, publient ce qui est attendu', () => {
  const html = fs.readFileSync(path.join(RACINE, 'pages', 'quantieme.html'), 'utf8');
  const fichiers = [...html.matchAll(/<script src="(quantieme\/[^"]+\.js)"/g)].map((m) => 'pages/' + m[1]);
  assert.ok(fichiers.length > 20, 'les scripts de quantieme.html');
  comparer(publies(['pages/balisage.js', 'pages/quantieme-referentiel.js', ...fichiers]));
});

test('les six scripts de Zezevovovo, dans leur ordre, publient ce qui est attendu', () => {
  joindre();
  comparer(publies(['pages/balisage.js', ...SCRIPTS.map((s) => `pages/diligences/${s}.js`)]));
});

test('chaque liste attendue nomme un script servi', () => {
  for (const f of Object.keys(ATTENDUS)) assert.ok(fs.existsSync(path.join(RACINE, f)), f);
});
