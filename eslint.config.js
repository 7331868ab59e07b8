// eslint for every script of the project (run by scripts/tester): the recommended rules, undeclared
// names, no name put in the global scope by accident, and a line length for the page scripts.
// Each page script is checked against its own pages: it may read the browser's globals and the names
// published (tests/js/noms-publies*.json) by the scripts of every page that loads it, so that a script
// of one tool cannot call another tool's function. A script loaded by several pages sees only the
// names that all of them publish; anything else it must test for through window. The generated files
// are checked as they are served (donnees.js, Zezevovovo's six scripts), their line length on their
// fragments. The tests and benches run under Node, and drive pages whose functions they pass along.
'use strict';
const fs = require('fs');
const path = require('path');
const js = require('@eslint/js');
const globals = require('globals');

const RACINE = __dirname;
const listes = { ...require('./tests/js/noms-publies.json'), ...require('./tests/js/noms-publies-diligences.json') };
// Names that no list holds: the codes catalogue is generated at build time.
const AUSSI = { 'pages/bibliotheque/catalogue.js': ['ORDALIS_CATALOGUE'] };
// Scripts that another script loads when it needs them: they run on that script's pages, whose
// names they see; theirs may be absent there, so the pages read them through typeof or window.
const A_LA_DEMANDE = { 'pages/exemples.js': 'pages/fouille.js', 'pages/quantieme-referentiel.js': 'pages/fouille.js' };
// The desktop shell puts its bridge on every page before the page's scripts run.
const DU_SHELL = ['ordalisNatif'];

const scriptsDe = (html) => [...html.matchAll(/<script\b[^>]*\bsrc="([^"]+)"/g)].map((m) => 'pages/' + m[1]);
const lire = (...p) => fs.readFileSync(path.join(RACINE, ...p), 'utf8');
// Page → its scripts. diligences.html is generated from its fragments: read where it is written.
const pages = {};
for (const n of fs.readdirSync(path.join(RACINE, 'pages'))) {
  if (n.endsWith('.html') && n !== 'diligences.html') pages[n] = scriptsDe(lire('pages', n));
}
const htmlDiligences = path.join('pages', 'diligences', 'src', 'html');
pages['diligences.html'] = scriptsDe(fs.readdirSync(path.join(RACINE, htmlDiligences)).sort()
  .filter((n) => n.endsWith('.html')).map((n) => lire(htmlDiligences, n)).join('\n'));

const nomsDe = (script) => [...(listes[script] || []), ...(AUSSI[script] || [])];
const nomsDePage = Object.fromEntries(Object.entries(pages)
  .map(([p, s]) => [p, new Set([...DU_SHELL, ...s.flatMap(nomsDe)])]));
const tourne = (script, page) => pages[page].includes(script) ||
  (script in A_LA_DEMANDE && pages[page].includes(A_LA_DEMANDE[script]));
// The names that every one of these pages publishes (none when there is no page).
function communs(siennes) {
  if (!siennes.length) return [];
  return [...nomsDePage[siennes[0]]].filter((n) => siennes.every((p) => nomsDePage[p].has(n))).sort();
}
const lisibles = (script) => communs(Object.keys(pages).filter((p) => tourne(script, p)));
const scriptsDePages = [...new Set([...Object.keys(listes), ...Object.values(pages).flat()])]
  .filter((f) => f.endsWith('.js') && !f.startsWith('pages/bibliotheque/') && fs.existsSync(path.join(RACINE, f)));
// Scripts with the same readable names share one block.
const parNoms = new Map();
for (const f of scriptsDePages) {
  const cle = lisibles(f).join(' ');
  parNoms.set(cle, [...(parNoms.get(cle) || []), f]);
}
const enLecture = (noms) => Object.fromEntries(noms.map((n) => [n, 'readonly']));

// Zezevovovo's fragments are each wrapped in a function (tools/gen-diligences.js): only the names
// their headers list reach window, and other fragments write the shared state (DB, editIdx…) there.
const DILIGENCES = 'pages/diligences/[1-6]-*.js';
const deDiligences = Object.keys(listes).filter((f) => f.startsWith('pages/diligences/')).flatMap(nomsDe);

const LIGNE = { code: 120, ignoreUrls: true, ignoreStrings: true, ignoreTemplateLiterals: true, ignoreRegExpLiterals: true };
const FRAGMENTS = ['pages/diligences/src/**/*.js', 'pages/donnees/src/**/*.js'];
const NOEUDS = ['tests/**/*.js', 'bench/**/*.js'];
// Files that drive a page see that page's names in the functions they pass to it (by the first word
// of the file's name, or the bench's folder); the others, those of every page.
const NAVIGATEUR = ['tests/web/**/*.js', 'tests/desktop/**/*.js', 'bench/**/*.js'];
const ESSAIS = Object.fromEntries(['diligences', 'quantieme', 'codes'].map((mot) => [`${mot}.html`,
  [`tests/web/${mot}-*.js`, `tests/desktop/${mot}-*.js`, `bench/${mot}/**/*.js`]]));
// Zezevovovo keeps its names on the namespaces of its folders; the tests, benches and screenshots that
// drive it reach them by name, through the accessors their loaders put on window (tests/web/navigateur.js).
const { espacesDeLaPage } = require('./tools/gen-diligences.js');
const miroirs = { 'diligences.html': [...espacesDeLaPage(path.join(RACINE, 'pages', 'diligences', 'src')).keys()] };
const toutes = [...new Set([...Object.values(nomsDePage).flatMap((s) => [...s]), ...Object.values(miroirs).flat()])];

module.exports = [
  {
    ignores: ['pages/bibliotheque/**', 'pages/fonts/**', 'node_modules/**', 'build*/**', 'tests/web/depot/**'],
  },
  { ...js.configs.recommended, ignores: FRAGMENTS },
  {
    files: ['pages/**/*.js', 'shell/pont/scripts/*.js'],
    ignores: FRAGMENTS,
    languageOptions: {
      ecmaVersion: 'latest',
      sourceType: 'script',
      globals: { ...globals.browser, ...enLecture(DU_SHELL) },
    },
    rules: {
      'no-implicit-globals': 'error',
      // A script's top-level names are there for the scripts loaded after it.
      'no-unused-vars': ['error', { vars: 'local', args: 'none', caughtErrors: 'none' }],
      'no-redeclare': ['error', { builtinGlobals: false }],
      // The pages strip control characters on purpose, replace an engine's error by the French
      // message the user reads, and start many values at null before a guarded assignment.
      'no-control-regex': 'off',
      'preserve-caught-error': 'off',
      'no-useless-assignment': 'off',
      'max-len': ['error', LIGNE],
    },
  },
  ...[...parNoms].map(([cle, fichiers]) => ({
    files: fichiers,
    languageOptions: { globals: enLecture(cle ? cle.split(' ') : []) },
  })),
  {
    // The service worker runs alone in its own scope.
    files: ['pages/sw.js'],
    languageOptions: { globals: { ...globals.serviceworker } },
    rules: { 'no-implicit-globals': 'off' },
  },
  {
    // The top-level names of these scripts are the ones other scripts call (listed as published).
    files: ['pages/quantieme-referentiel.js'],
    rules: { 'no-implicit-globals': 'off' },
  },
  {
    files: [DILIGENCES],
    languageOptions: { globals: Object.fromEntries(deDiligences.map((n) => [n, 'writable'])) },
    rules: { 'no-global-assign': 'off', 'no-var': 'error', 'no-implicit-globals': ['error', { lexicalBindings: true }] },
  },
  {
    // Generated files: their fragments hold the lines as written.
    files: [DILIGENCES, 'pages/donnees.js'],
    rules: { 'max-len': 'off' },
  },
  {
    // The fragments themselves only for their line length: the served files are checked whole.
    files: FRAGMENTS,
    languageOptions: { ecmaVersion: 'latest', sourceType: 'script', parserOptions: { ecmaFeatures: { globalReturn: true } } },
    linterOptions: { reportUnusedDisableDirectives: 'off' },
    rules: { 'max-len': ['error', LIGNE] },
  },
  {
    files: ['tools/**/*.js', 'eslint.config.js', ...NOEUDS],
    languageOptions: { ecmaVersion: 'latest', sourceType: 'commonjs', globals: { ...globals.node } },
  },
  {
    // Tests and benches: a callback may ignore its arguments, a clean-up may ignore its failure.
    files: NOEUDS,
    rules: {
      'no-unused-vars': ['error', { args: 'none', caughtErrors: 'none' }],
      'no-empty': ['error', { allowEmptyCatch: true }],
      'preserve-caught-error': 'off',
    },
  },
  {
    // The screenshot tools, the browser tests and benches pass functions to the page they drive.
    files: ['tools/captures/**/*.js', ...NAVIGATEUR],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
  },
  {
    files: NAVIGATEUR,
    ignores: Object.values(ESSAIS).flat(),
    languageOptions: { globals: enLecture(toutes) },
  },
  ...Object.entries(ESSAIS).map(([page, fichiers]) => ({
    files: fichiers,
    languageOptions: { globals: enLecture([...nomsDePage[page], ...(miroirs[page] || [])]) },
  })),
  {
    // Loaded as it is into the page of each program that the bench compares.
    files: ['bench/pont/mesure.js'],
    languageOptions: { sourceType: 'script' },
    rules: { 'no-unused-vars': ['error', { vars: 'local' }] },
  },
];
