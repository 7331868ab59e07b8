// Formats de Zezevovovo : un seul lecteur et un seul écrivain des montants, une seule différence de
// jours (l'horloge en argument), et le même montant partout où il s'affiche.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { chargerDiligences } = require('./diligences-charger');

const w = chargerDiligences();
const NB = '\u00a0';

test('montant lu : le nombre décimal écrit au début du texte (point décimal), 0 sinon', () => {
  const cas = [
    ['1200,50', 1200], ['1200.50', 1200.5], ['12 000', 12], [' 42', 42], ['-3.5 €', -3.5], ['+7', 7], ['.5', 0.5],
    ['1e3', 1], ['abc', 0], ['', 0], [null, 0], [undefined, 0], [1234.5, 1234.5], [Infinity, 0], [NaN, 0],
  ];
  for (const [v, attendu] of cas) assert.equal(w.sjMontantLu(v), attendu, String(v));
});

test('montant écrit : groupes insécables, au plus trois décimales, puis « € »', () => {
  const cas = [ // nombre, options, attendu
    [1200, undefined, `1${NB}200 €`], [1234567.891, undefined, `1${NB}234${NB}567,891 €`], [0.5, undefined, '0,5 €'],
    [-1500, undefined, `-1${NB}500 €`], [NaN, undefined, '0 €'],
    [1200, { decimales: 2, fixes: true }, `1${NB}200,00 €`], [1200.6, { decimales: 0, espace: NB }, `1${NB}201${NB}€`],
  ];
  for (const [n, o, attendu] of cas) assert.equal(w.sjMontantTexte(n, o), attendu, `${n} ${JSON.stringify(o)}`);
  // Les autres textes en euros de la page reposent sur lui.
  assert.equal(w.sjMontantTexte(1200.5), `1${NB}200,5 €`);
  assert.equal(w.sjEuros('x'), '0,00 €');
  assert.equal(w.sjEuros(1234.567), `1${NB}234,57 €`);
  assert.equal(w.rxEuros(1200.5), `1${NB}201${NB}€`);
});

// « 1200,50 » saisi dans « Montant en jeu » : 1 200 € dans la liste, sur la carte et dans la fiche,
// et 1 200 dans les totaux de l'accueil.
test('« 1200,50 » vaut 1 200 € dans la liste, les cartes, la fiche et l’accueil', () => {
  const l = { ref: 'LIT-0001', obj: 'Loyers', stat: 'Actif', niv: 'Modere', risque: '1200,50', honoraires: '300,75' };
  const ligne = String(w.sjInterne._regLigneLit({ r: l, i: 0, pin: false }));
  assert.ok(ligne.includes(`<div>1${NB}200 €</div>`), ligne);
  assert.equal(w.sjRegistres._echEuros(l.risque), `1${NB}200 €`);             // carte du registre
  assert.equal(w.sjLitige._litMontant(l.risque), `1${NB}200 €`);           // fiche : « Risque estimé »
  const resume = w.sjInterne._litResume(l, new Date(2026, 0, 10)).lignes.map(String);
  assert.ok(resume.includes(`Montant en jeu : <b>1${NB}200 €</b>`), resume.join(' | '));
  const db = { soc: [], ctr: [], cons: [], lit: [l] };
  const f = w.tbFinances(db);
  assert.deepEqual([f.risque, f.honoraires], [1200, 300]);
  const rt = w.KPI_DEFS.find((k) => k.id === 'rt');
  assert.equal(rt.fmt(rt.fn(db)), `1${NB}200 €`);
});

test('écart en jours : l’horloge est un argument, les minuits locaux comptent', () => {
  const auj = new Date(2026, 2, 28, 23, 30); // veille du passage à l'heure d'été
  const cas = [['2026-03-28', 0], ['2026-03-29', 1], ['2026-03-30', 2], ['2026-03-27T23:59', -1], ['2026-3-5', -23],
    ['2026-03', NaN], ['x-y-z', NaN], [null, NaN]];
  for (const [iso, attendu] of cas) assert.deepEqual(w.sjEcartJours(iso, auj), attendu, String(iso));
  assert.equal(w.tbEcart('2026-04-01', auj), 4);
  assert.equal(w.sjIso(auj), '2026-03-28');
  assert.equal(w.sjIso(auj), '2026-03-28');
});
