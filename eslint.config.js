// eslint for pages/ and tools/ (run by scripts/tester): the recommended rules, undeclared names, and
// no name put in the global scope by accident. A page script may read only the browser's globals and
// the names that the served scripts publish, as listed by tests/js/noms-publies*.json; the generated
// files are checked as they are served (donnees.js, Zezevovovo's six scripts), not their fragments.
'use strict';
const js = require('@eslint/js');
const globals = require('globals');

const listes = { ...require('./tests/js/noms-publies.json'), ...require('./tests/js/noms-publies-diligences.json') };
const publies = (filtre) => Object.fromEntries(Object.entries(listes).filter(([f]) => filtre(f))
  .flatMap(([, noms]) => noms.map((n) => [n, 'readonly'])));
// Zezevovovo's fragments are each wrapped in a function (tools/gen-diligences.js): only the names
// their headers list reach window, and other fragments write the shared state (DB, editIdx…) there.
const DILIGENCES = 'pages/diligences/[1-6]-*.js';
const deDiligences = publies((f) => f.startsWith('pages/diligences/'));

module.exports = [
  {
    ignores: ['pages/diligences/src/**', 'pages/donnees/src/**', 'pages/bibliotheque/**', 'pages/fonts/**',
      'node_modules/**', 'build*/**', 'tests/**', 'bench/**'],
  },
  js.configs.recommended,
  {
    files: ['pages/**/*.js'],
    languageOptions: {
      ecmaVersion: 'latest',
      sourceType: 'script',
      globals: { ...globals.browser, ...publies(() => true), ORDALIS_CATALOGUE: 'readonly', ordalisNatif: 'readonly' },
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
    },
  },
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
    languageOptions: { globals: Object.fromEntries(Object.keys(deDiligences).map((n) => [n, 'writable'])) },
    rules: { 'no-global-assign': 'off', 'no-var': 'error', 'no-implicit-globals': ['error', { lexicalBindings: true }] },
  },
  {
    files: ['tools/**/*.js', 'eslint.config.js'],
    languageOptions: { ecmaVersion: 'latest', sourceType: 'commonjs', globals: { ...globals.node } },
  },
  {
    // The screenshot tools pass functions to the browser page.
    files: ['tools/captures/**/*.js'],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
  },
];
