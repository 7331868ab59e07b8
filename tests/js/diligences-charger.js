// Loads Zezevovovo's six served scripts (joined from their fragments first) into a vm context. The
// scripts load without any document (they touch none until started); a forgiving stand-in document is
// put in afterwards, so that their functions can be called from Node, and the page's wiring (listeners,
// first drawings) runs only when a test asks for it. Behaviour that needs real layout or events is
// tested in Chromium (tests/web/).
'use strict';
const assert = require('node:assert/strict');
const path = require('path');
const { charger, RACINE } = require('./charger');
const { joindre, SCRIPTS, ESPACES } = require('../../tools/gen-diligences.js');

// An element that accepts everything and finds nothing.
function elementFactice(id = '') {
  const attributs = new Map();
  const classes = new Set();
  const el = {
    id, tagName: 'DIV', nodeName: 'DIV', children: [], childNodes: [], style: {}, dataset: {},
    textContent: '', value: '', checked: false, disabled: false, hidden: false,
    // Like a browser, the element keeps the text of what it is given (a fragment of html`…` too).
    get innerHTML() { return this._html; }, set innerHTML(v) { this._html = String(v); }, _html: '',

    parentNode: null, parentElement: null, firstChild: null, firstElementChild: null,
    offsetWidth: 0, offsetHeight: 0, clientWidth: 0, clientHeight: 0, scrollTop: 0, scrollHeight: 0,
    classList: {
      add: (...c) => c.forEach((x) => classes.add(x)),
      remove: (...c) => c.forEach((x) => classes.delete(x)),
      toggle: (c, force) => { const on = force === undefined ? !classes.has(c) : !!force; if (on) classes.add(c); else classes.delete(c); return on; },
      contains: (c) => classes.has(c),
    },
    get className() { return [...classes].join(' '); },
    set className(v) { classes.clear(); String(v).split(/\s+/).filter(Boolean).forEach((c) => classes.add(c)); },
    setAttribute: (k, v) => attributs.set(k, String(v)),
    getAttribute: (k) => (attributs.has(k) ? attributs.get(k) : null),
    hasAttribute: (k) => attributs.has(k),
    removeAttribute: (k) => attributs.delete(k),
    toggleAttribute: (k, f) => { const on = f === undefined ? !attributs.has(k) : !!f; if (on) attributs.set(k, ''); else attributs.delete(k); return on; },
    addEventListener() {}, removeEventListener() {}, dispatchEvent() { return true; },
    appendChild: (c) => c, insertBefore: (c) => c, removeChild: (c) => c, replaceChildren() {}, append() {}, prepend() {}, remove() {},
    querySelector: () => null, querySelectorAll: () => [], getElementsByTagName: () => [], getElementsByClassName: () => [],
    closest: () => null, contains: () => false, matches: () => false,
    focus() {}, blur() {}, click() {}, select() {}, scrollIntoView() {}, getBoundingClientRect: () => ({ top: 0, left: 0, right: 0, bottom: 0, width: 0, height: 0 }),
  };
  return el;
}

function documentFactice(options = {}) {
  const elements = new Map();
  const trouver = options.elements || {};
  const ecouteurs = [];
  return {
    readyState: 'loading',
    documentElement: elementFactice('html'),
    body: elementFactice('body'),
    head: elementFactice('head'),
    // Only the ids a test gives exist; every other lookup finds nothing, as on a page without it.
    getElementById: (id) => (id in trouver ? (elements.get(id) || elements.set(id, Object.assign(elementFactice(id), trouver[id])).get(id)) : null),
    querySelector: () => null, querySelectorAll: () => [], getElementsByClassName: () => [], getElementsByTagName: () => [],
    createElement: (tag) => Object.assign(elementFactice(), { tagName: String(tag).toUpperCase(), nodeName: String(tag).toUpperCase() }),
    createTextNode: (t) => ({ textContent: String(t), nodeType: 3 }),
    createDocumentFragment: () => elementFactice(),
    addEventListener: (type, fn) => ecouteurs.push({ type, fn }), removeEventListener() {},
    execCommand: () => false,
    ecouteurs,
  };
}

// The page keeps its names on the namespaces of its folders (sjRegistres.renderCtr…): the tests reach
// them by their names on the context, through accessors to those namespaces. A stand-in written there
// replaces the page's own function, as the page's code reads it from the namespace. A global that a
// test gave before loading under a name of the page gives way to the page's, as it did when the page
// published its names on window.
function miroir(ctx) {
  for (const espace of Object.values(ESPACES)) {
    const objet = ctx[espace];
    for (const nom of Object.getOwnPropertyNames(objet)) {
      Object.defineProperty(ctx, nom, { get: () => objet[nom], set: (v) => { objet[nom] = v; }, configurable: true });
    }
  }
  return ctx;
}

// La page charge les écritures communes des agendas et des CSV avant ses propres scripts.
const FICHIERS = ['pages/agenda-ics.js', 'pages/ecriture-csv.js', 'pages/telechargement.js', ...SCRIPTS.map((s) => path.join('pages', 'diligences', s + '.js'))];

// options: { stockage, globals, elements: { id: {props} }, demarrer }. globals.document, when given,
// replaces the stand-in; like it, it is put in only once the scripts are loaded. demarrer: run the
// page's wiring against that document, as the page does at the end of its last script.
// Returns the context (the page's window).
function chargerDiligences(options = {}) {
  joindre();
  const { document, ...globals } = options.globals || {};
  const ctx = charger(FICHIERS, {
    stockage: options.stockage,
    globals: {
      addEventListener() {}, removeEventListener() {},
      matchMedia: () => ({ matches: false, addEventListener() {}, addListener() {} }),
      innerWidth: 1280, innerHeight: 860,
      requestAnimationFrame: (f) => setTimeout(f, 0), cancelAnimationFrame: clearTimeout,
      getComputedStyle: () => ({ getPropertyValue: () => '' }),
      history: { replaceState() {}, pushState() {} },
      crypto: require('crypto').webcrypto,
      atob, btoa,
      ...globals,
    },
  });
  ctx.document = document || documentFactice(options);
  miroir(ctx);
  if (options.demarrer) ctx.sjInterne.sjDemarrer();
  return ctx;
}

// ---- Fragments loaded alone ----
// A test that needs only some fragments loads them in the manifest's order: each is the factory the
// generator serves (fabrique), called with the namespaces, which hold what the loaded fragments publish
// and stand-ins (`fournis`) for every other name their "Attend" lists give. A name declared by a loaded
// fragment but neither loaded nor given stops the load: the headers are the map.
const fs = require('fs');
const vm = require('vm');
const { fabrique, nomsDuCadre, nomsDeLaPage, espacesDeLaPage, MANIFESTE } = require('../../tools/gen-diligences.js');
const SRC = path.join(RACINE, 'pages', 'diligences', 'src');
const ORDRE = Object.values(MANIFESTE).flat();
const NOMS_ESPACES = Object.values(ESPACES);
const _compiles = new Map();
let _options = null;
function _lesOptions() {
  if (!_options) _options = { cadre: nomsDuCadre(path.join(RACINE, 'pages')), dePage: nomsDeLaPage(SRC), espaces: espacesDeLaPage(SRC) };
  return _options;
}

// One fragment: its factory as served, compiled once per test process.
function _fragment(nom) {
  if (!_compiles.has(nom)) {
    const f = fabrique(nom, fs.readFileSync(path.join(SRC, nom), 'utf8'), _lesOptions());
    _compiles.set(nom, { ...f, script: new vm.Script(f.fonction, { filename: path.join(SRC, nom) }) });
  }
  return _compiles.get(nom);
}

// fragments: paths under src/ (any order); fournis: { nom: valeur } for the names they wait for (a
// namespace's name: members added to it); options: { stockage, elements, globals }. Returns the
// context (the page's window).
function chargerFragments(fragments, fournis = {}, options = {}) {
  const inconnus = fragments.filter((f) => !ORDRE.includes(f));
  assert.deepEqual(inconnus, [], 'fragments absents du manifeste');
  const choisis = ORDRE.filter((f) => fragments.includes(f)).map((f) => [f, _fragment(f)]);
  const charges = new Set(choisis.flatMap(([, f]) => f.publies));
  const manquants = [...new Set(choisis.flatMap(([nom, f]) => f.attend
    .filter((n) => !charges.has(n) && !(n in fournis) && !NOMS_ESPACES.includes(n)).map((n) => `${n} (${nom})`)))];
  assert.deepEqual(manquants, [], 'noms attendus ni chargés ni fournis');
  const ctx = charger([], {
    stockage: options.stockage,
    globals: { addEventListener() {}, removeEventListener() {}, crypto: require('crypto').webcrypto, atob, btoa, ...options.globals },
  });
  // The namespaces first, as the first served script makes them; each stand-in where the page keeps it.
  const espaces = _lesOptions().espaces;
  for (const espace of ['sjInterne', ...NOMS_ESPACES]) ctx[espace] = {};
  for (const [nom, valeur] of Object.entries(fournis)) {
    if (espaces.has(nom)) ctx[espaces.get(nom)][nom] = valeur;
    else if (NOMS_ESPACES.includes(nom)) Object.assign(ctx[nom], valeur);
    else ctx[nom] = valeur;
  }
  for (const [, f] of choisis) f.script.runInContext(ctx)(...f.parametres.map((p) => ctx[p]));
  ctx.document = documentFactice(options);
  return miroir(ctx);
}

// Values from the page's vm context compared by content; undefined reads as null.
const egal = (a, b, m) => assert.deepEqual(JSON.parse(JSON.stringify(a === undefined ? null : a)), b, m);

module.exports = { chargerDiligences, chargerFragments, miroir, egal, documentFactice, elementFactice, FICHIERS, RACINE };
