// tools/gen-diligences.js: how a fragment that opens with 'use strict'; is wrapped. Small fragments
// are wrapped, run in a vm context, and probed from outside as the other scripts of the page would.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const vm = require('vm');
const { envelopper, fabrique, listeDeNoms, verifierBalisage, FENETRE } = require('../../tools/gen-diligences.js');

// Runs wrapped fragments, in order, in one fresh context that already holds sjInterne, as the first
// served script makes it.
function executer(...fragments) {
  const fenetre = {};
  fenetre.window = fenetre;
  const contexte = vm.createContext(fenetre);
  vm.runInContext("Object.defineProperty(window, 'sjInterne', { value: {}, enumerable: true });", contexte);
  for (const [nom, texte] of fragments) vm.runInContext(envelopper(nom, texte), contexte, { filename: nom });
  return contexte;
}

test('la liste des noms d’un en-tête', () => {
  const cas = [ // en-tête, mot, noms attendus
    ['Publie : a, b, c.', 'Publie', ['a', 'b', 'c']],
    ['Un titre.\nPublie : a, window._b,\nc, d.\nTout le reste est privé.', 'Publie', ['a', 'window._b', 'c', 'd']],
    ['Publie (préfixe tb) : tbA, tbB (pur), tbC', 'Publie', ['tbA', 'tbB', 'tbC']],
    ['Publie : a, b\nAttend : c, d.', 'Publie', ['a', 'b']],
    ['Publie : a. Attend à l\'appel : b.', 'Publie', ['a']],
    ['Publie : a, b\nLit à l\'appel : DB.', 'Publie', ['a', 'b']],
    ['Préférences de la machine. Publie : x, y,\nz.', 'Publie', ['x', 'y', 'z']],
    ['Publie : a. Le reste est privé (_reg…).', 'Publie', ['a']],
    ['Publie : a.\nInterne : _b, _c.', 'Interne', ['_b', '_c']],
    ['Publie : a.', 'Interne', []],
    ['Sans liste.', 'Publie', []],
  ];
  for (const [tete, mot, attendus] of cas) assert.deepStrictEqual(listeDeNoms(tete, mot, 'f.js'), attendus, tete);
});

test('une liste qui déborde sur la prose est refusée, avec le fragment et le mot', () => {
  assert.throws(() => listeDeNoms('Publie : a, b\nqui servent aux listes.', 'Publie', 'x/y.js'),
    /x\/y\.js : « b\nqui servent aux listes » n'est pas un nom/);
});

test('un fragment sans la directive est servi tel quel', () => {
  const texte = '// Publie : a.\nvar a = 1;\nfunction b() {}\n';
  assert.strictEqual(envelopper('x.js', texte), texte);
  // Une directive plus bas n'est pas la première ligne de code.
  const tardive = '// Publie : a.\nvar a = 1;\n\'use strict\';\n';
  assert.strictEqual(envelopper('x.js', tardive), tardive);
});

test('seuls les noms de l’en-tête sortent ; un let partagé garde une seule valeur', () => {
  const c = executer(['etat.js', [
    '// État.',
    '// Publie : compte, LIMITE, augmenter, Boite.',
    '// Interne : _prive.',
    "'use strict';",
    'let compte = 0;',
    'const LIMITE = 3;',
    'const cache = new Map();',
    'function augmenter() { compte += 1; return compte; }',
    'class Boite {}',
    'function _prive() { return cache.size + augmenter(); }',
  ].join('\n')], ['lecteur.js', [
    // Un script non converti lit et change les noms nus, comme les autres scripts de la page.
    'var lu = compte; compte = 10; var apres = augmenter();',
  ].join('\n')]);
  const v = (expr) => vm.runInContext(expr, c);
  assert.deepStrictEqual([v('lu'), v('apres'), v('compte'), v('LIMITE')], [0, 11, 11, 3]);
  // La valeur écrite de dehors est celle que la fonction du fragment voit.
  v('compte = 41');
  assert.strictEqual(v('augmenter()'), 42);
  assert.strictEqual(v('sjInterne._prive()'), 43);
  assert.strictEqual(v('typeof cache'), 'undefined');
  assert.strictEqual(v("'_prive' in window"), false);
  assert.deepStrictEqual(Object.keys(c).filter((n) => n !== 'window' && n !== 'lu' && n !== 'apres').sort(),
    ['Boite', 'LIMITE', 'augmenter', 'compte', 'sjInterne']);
  // Une constante n'a pas d'écriture.
  assert.strictEqual(Object.getOwnPropertyDescriptor(c, 'LIMITE').set, undefined);
  v('LIMITE = 4');
  assert.strictEqual(v('LIMITE'), 3);
  // Une fonction publiée remplacée de dehors (un test qui l'observe) l'est aussi au-dedans.
  v('var vu = 0; augmenter = function () { vu += 1; return -1; };');
  assert.deepStrictEqual([v('sjInterne._prive()'), v('vu')], [-1, 1]);
});

test('les noms d’un dossier vont sur son espace ; les emplois des autres fragments y sont réécrits', () => {
  const espaces = new Map([['compte', 'sjRegistres'], ['augmenter', 'sjRegistres'], ['ouvrir', 'sjLitige'], ['openCmd', 'sjCadre']]);
  const options = { dePage: new Set(espaces.keys()), espaces };
  const registre = "// Publie : compte, augmenter.\n'use strict';\nlet compte = 0;\nfunction augmenter() { compte += 1; return compte; }\n";
  const litige = [
    '// Publie : ouvrir.',
    '// Attend : augmenter, compte.',
    "'use strict';",
    // Un nom nu, un raccourci d'objet, une lecture et une écriture par window, un typeof.
    'function ouvrir() { augmenter(); const v = { compte }; window.compte += 10;',
    "  return [v.compte, window.compte, typeof augmenter]; }",
  ].join('\n');
  const palette = "// Publie : openCmd.\n'use strict';\nfunction openCmd() { return 'ouverte'; }\n";
  const f = fabrique('litige/b.js', litige, options);
  assert.deepStrictEqual(f.parametres, ['sjLitige', 'sjRegistres']);
  assert.match(f.fonction, /sjRegistres\.augmenter\(\); const v = \{ compte: sjRegistres\.compte \}; sjRegistres\.compte \+= 10;/);
  const fenetre = { sjInterne: {}, sjRegistres: {}, sjLitige: {}, sjCadre: {} };
  fenetre.window = fenetre;
  const c = vm.createContext(fenetre);
  for (const [nom, texte] of [['registres/a.js', registre], ['litige/b.js', litige], ['cadre/p.js', palette]]) {
    vm.runInContext(envelopper(nom, texte, options), c, { filename: nom });
  }
  assert.deepStrictEqual(vm.runInContext('JSON.stringify(sjLitige.ouvrir())', c), '[1,11,"function"]');
  assert.strictEqual(vm.runInContext('sjRegistres.compte', c), 11);
  // window ne garde que ce que FENETRE nomme : openCmd, que la barre commune appelle.
  assert.deepStrictEqual(Object.keys(c).filter((n) => !n.startsWith('sj') && n !== 'window'), ['openCmd']);
  assert.strictEqual(vm.runInContext('openCmd()', c), 'ouverte');
  assert.ok('openCmd' in FENETRE && !('compte' in c));
  // Tout ce qui resterait sur window sans passer par un espace est refusé.
  const cas = [ // fragment, texte, message
    ['litige/b.js', "// Publie : ouvrir.\n// Attend : compte.\n'use strict';\nfunction ouvrir() { ({ compte } = {}); }\n", /compte déstructuré à la ligne 4/],
    ['litige/b.js', "// Publie : ouvrir.\n'use strict';\nfunction ouvrir() {}\nwindow.ouvrirTout = ouvrir;\n", /window\.ouvrirTout posé à la ligne 4/],
    ['litige/b.js', "// Publie : window.ouvrir.\n'use strict';\nfunction ouvrir() {}\n", /window\.ouvrir, listé dans Publie : ce que window garde est dit par FENETRE/],
    // L'espace lu lui-même est un emploi comme un autre.
    ['litige/b.js', "// Publie : ouvrir.\n'use strict';\nconst { _regEl } = sjRegistres;\nfunction ouvrir() { return _regEl; }\n", /sjRegistres, employé à la ligne 3/],
  ];
  for (const [nom, texte, message] of cas) assert.throws(() => envelopper(nom, texte, options), message, texte);
});

test('un nom listé mais non déclaré au premier niveau arrête la génération', () => {
  const cas = [ // fragment, message attendu
    ["// Publie : a, b.\n'use strict';\nfunction a() {}\n", /d\/f\.js : b, listé dans Publie, n'est pas déclaré/],
    // Déclaré dans une fonction seulement : invisible du premier niveau.
    ["// Publie : a.\n// Interne : c.\n'use strict';\nfunction a() { const c = 1; return c; }\n", /d\/f\.js : c, listé dans Interne/],
    // Une affectation à window ne déclare rien.
    ["// Publie : a.\n'use strict';\nwindow.a = 1;\n", /d\/f\.js : window\.a posé à la ligne 3/],
  ];
  for (const [texte, message] of cas) assert.throws(() => envelopper('d/f.js', texte), message, texte);
});

test('var est refusé dans un fragment module, même dans une fonction', () => {
  assert.throws(() => envelopper('d/f.js', "// Publie : a.\n'use strict';\nfunction a() {\n  var x = 1;\n  return x;\n}\n"),
    /d\/f\.js : var à la ligne 4/);
});

test('les déclarations d’un fragment module ne se heurtent plus à celles d’un autre', () => {
  const c = executer(
    ['a.js', "// Publie : lireA.\n'use strict';\nconst valeur = 'a';\nfunction lireA() { return valeur; }\n"],
    ['b.js', "// Publie : lireB.\n'use strict';\nconst valeur = 'b';\nfunction lireB() { return valeur; }\n"]);
  assert.strictEqual(vm.runInContext('lireA() + lireB()', c), 'ab');
});

test('un nom d’un autre fragment employé sans être listé dans Attend arrête la génération', () => {
  const options = { cadre: new Set(['html']), dePage: new Set(['DB', 'goPage']) };
  const entete = (attend) => `// Publie : a.\n${attend ? '// Attend : ' + attend + '.\n' : ''}'use strict';\n`;
  const corps = 'function a(x) {\n  const n = Math.max(x, 1);\n  document.title = html`${n}`;\n  return goPage(DB.lit[n]) || window.DB;\n}\n';
  // Le navigateur, le cadre commun, les noms propres au fragment et ses paramètres vont sans le dire.
  assert.doesNotThrow(() => envelopper('d/f.js', entete('DB, goPage') + corps, options));
  const cas = [ // liste Attend, message attendu
    ['DB', /d\/f\.js : goPage, employé à la ligne 7, n'est ni déclaré ici/],
    ['goPage', /d\/f\.js : DB, employé à la ligne 7/],
    // Lu comme window.DB seulement : un emploi aussi.
    ['goPage', /d\/f\.js : DB, employé à la ligne 4/, '// Publie : a.\n// Attend : goPage.\n\'use strict\';\nfunction a() { return goPage(window.DB); }\n'],
    // Une liste qui annonce plus que ce qui sert n'est pas crue non plus.
    ['DB, goPage, toast', /d\/f\.js : toast, listé dans Attend, n'est jamais employé/],
  ];
  for (const [attend, message, texte] of cas) {
    assert.throws(() => envelopper('d/f.js', texte || entete(attend) + corps, options), message, attend);
  }
});

test('le balisage ne nomme aucune fonction : ni gestionnaire en ligne, ni window._x', () => {
  const cas = [ // texte du fragment, message attendu
    ["// Publie : a.\n'use strict';\nfunction a() {\n  return `<button type=\"button\"\n onclick=\"a()\">x</button>`;\n}\n",
      /d\/f\.js : gestionnaire en ligne à la ligne 5 \(onclick=…\)/],
    ["// Publie : a.\n'use strict';\nfunction a(v) { return html`<input oninput=\"${v}\">`; }\n", /d\/f\.js : gestionnaire en ligne à la ligne 3 \(oninput=…\)/],
    ["// Publie : a.\n'use strict';\nfunction a() {}\nwindow._a = a;\n", /d\/f\.js : window\._a à la ligne 4/],
  ];
  for (const [texte, message] of cas) assert.throws(() => envelopper('d/f.js', texte), message, texte);
  assert.throws(() => verifierBalisage('html/10-x.html', '<div>\n<a href="#"\n  onClick="retour()">r</a>'),
    /html\/10-x\.html : gestionnaire en ligne à la ligne 3 \(onClick=…\)/);
  // Un data-action, un texte qui parle d'un événement, un nom window sans tiret bas passent.
  assert.doesNotThrow(() => verifierBalisage('html/10-x.html', '<button data-action="retour" title="onclick = clic">r</button> once=1'));
  assert.doesNotThrow(() => envelopper('d/f.js', "// Publie : a.\n'use strict';\nfunction a() { return 'on=1 <b>onze</b>'; }\n"));
});

test('un fragment se charge seul, avec ce que son en-tête attend ; un nom attendu qui manque arrête le chargement', () => {
  const { chargerFragments } = require('./diligences-charger');
  // La prescription attend sjIso et sjEcartJours, que publient les formats.
  const ctx = chargerFragments(['litige/prescription.js', 'formats/formats.js']);
  // Cinq ans depuis le 1er mars 2020 : fin le 1er mars 2025, dépassée de 315 jours le 10 janvier 2026.
  const r = ctx.calcPresc({ date: '2020-03-01' }, new Date(2026, 0, 10));
  assert.deepStrictEqual([r.type, ctx.sjIso(r.presc), r.rem], ['Civil', '2025-03-01', -315]);
  assert.strictEqual(typeof ctx.renderCtr, 'undefined');
  assert.throws(() => chargerFragments(['litige/prescription.js']), /sjEcartJours \(litige\/prescription\.js\)/);
  assert.doesNotThrow(() => chargerFragments(['litige/prescription.js'], { sjIso: () => '', sjEcartJours: () => 0 }));
});
