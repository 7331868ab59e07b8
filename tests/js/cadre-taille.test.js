// La taille du texte : valeur enregistrée × largeur de la fenêtre, et le facteur propre d'une page.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { charger } = require('./charger.js');

function racineFactice() {
  const props = new Map();
  return {
    props,
    style: {
      fontSize: '',
      setProperty(k, v) { props.set(k, v); },
      removeProperty(k) { if (k === 'font-size') this.fontSize = ''; props.delete(k); },
    },
  };
}

function ouvrir(stocke, largeur, globals = {}) {
  const racine = racineFactice();
  const ecouteurs = {};
  const stockage = stocke === undefined ? {} : { ordalis_taille: stocke };
  const ctx = charger(['pages/taille.js'], {
    stockage,
    globals: { document: { documentElement: racine }, innerWidth: largeur,
      addEventListener: (n, f) => { ecouteurs[n] = f; }, ...globals },
  });
  return { ctx, racine, ecouteurs };
}

const CAS = [ // stocké, largeur, choix, --ech, font-size
  ['1', 1200, 1, '1', ''],
  [undefined, 1200, 1, '1', ''],
  ['1.15', 1200, 1.15, '1.15', '18.4px'],
  ['1.3', 1200, 1.3, '1.3', '20.8px'],
  ['1.12', 1200, 1.15, '1.15', '18.4px'],
  ['1.25', 1800, 1.3, '1.378', '22.048px'],
  ['1.25', 2300, 1.3, '1.456', '23.296px'],
  ['1', 1700, 1, '1.06', '16.96px'],
  ['1', 1699, 1, '1', ''],
  ['1', 2200, 1, '1.12', '17.92px'],
  ['1.15', 2199, 1.15, '1.219', '19.504px'],
  ['2', 1200, 1, '1', ''],
  ['abc', 1800, 1, '1.06', '16.96px'],
  ['1.150', 1200, 1, '1', ''],
];

for (const [stocke, largeur, choix, ech, police] of CAS) {
  test(`taille ${stocke} à ${largeur} px → --ech ${ech}`, () => {
    const { ctx, racine } = ouvrir(stocke, largeur);
    assert.equal(ctx.ORDALIS_TAILLE, choix);
    assert.equal(racine.props.get('--ech'), ech);
    assert.equal(racine.style.fontSize, police);
  });
}

test('ordalisTaille enregistre, applique, et un redimensionnement réapplique après 120 ms', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const { ctx, racine, ecouteurs } = ouvrir('1', 1200);
  assert.equal(ctx.ordalisTaille('1.3'), 1.3);
  assert.equal(ctx.localStorage.getItem('ordalis_taille'), '1.3');
  assert.equal(racine.props.get('--ech'), '1.3');
  ctx.innerWidth = 2300;
  ecouteurs.resize();
  t.mock.timers.tick(119);
  assert.equal(racine.props.get('--ech'), '1.3', 'pas avant 120 ms');
  t.mock.timers.tick(1);
  assert.equal(racine.props.get('--ech'), '1.456');
  ctx.ordalisTaille(1);
  assert.equal(racine.props.get('--ech'), '1.12');
  assert.equal(ctx.localStorage.getItem('ordalis_taille'), '1');
});

test('le facteur propre de la page survit au redimensionnement', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const { ctx, racine, ecouteurs } = ouvrir('1.15', 1800);
  ctx.ORDALIS_ECH_PAGE = 0.9;
  ecouteurs.resize();
  t.mock.timers.tick(120);
  assert.equal(racine.props.get('--ech'), String(Math.round(1.15 * 1.06 * 0.9 * 1000) / 1000));
});

test('un stockage illisible donne 1 et une écriture refusée ne casse rien', () => {
  const bris = { getItem() { throw new Error('x'); }, setItem() { throw new Error('plein'); } };
  const racine = racineFactice();
  const ctx = charger(['pages/taille.js'], { globals: { localStorage: bris, document: { documentElement: racine }, innerWidth: 1000, addEventListener() {} } });
  assert.equal(ctx.ORDALIS_TAILLE, 1);
  assert.equal(ctx.ordalisTaille('1.15'), 1.15);
  assert.equal(racine.props.get('--ech'), '1.15');
});
