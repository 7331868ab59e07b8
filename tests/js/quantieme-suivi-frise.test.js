// La frise imprimable de Dodevozez : orientation de l'impression au seuil de lisibilité, largeur des
// colonnes selon la place, rang du jour. À lancer avec TZ=Europe/Paris.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { charger } = require('./charger.js');

const C = charger(['pages/quantieme/calendrier.js', 'pages/quantieme/outils.js', 'pages/quantieme/app.js',
  'pages/quantieme/frise.js'], {});

test('orientation : paysage tant que l’échelle reste d’au moins 0,55', () => {
  const cas = [  // largeur mesurée, paysage, échelle écrite
    [0, true, '1.000'], [900, true, '1.000'], [1040, true, '1.000'], [1180, true, '0.881'],
    [1890, true, '0.550'], [1891, false, '0.550'], [4832, false, '0.215'],
  ];
  for (const [w, paysage, echelle] of cas) {
    const o = C.Quantieme.orientationFrise(w);
    assert.equal(o.paysage, paysage, String(w));
    assert.equal(o.echelle.toFixed(3), echelle, String(w));
  }
});

test('colonnes : confort, serrées, très serrées selon la place et le facteur de texte', () => {
  const cas = [  // W, points, facteur, min, naturelle, serrée, très serrée
    [1180, 4, 1, 215, true, false, false],      // 289 par colonne
    [1180, 7, 1, 162, false, false, false],     // 6 étapes : 162,57 arrondi vers le bas
    [1180, 8, 1, 141, false, true, false],
    [1180, 10, 1, 112, false, true, true],      // 112 > idéal 112 ; 112 ≤ 114
    [1180, 41, 1, 112, false, true, true],      // 40 étapes : déborde, à plier en portrait
    [1180, 9, 1.3, 145.6, false, true, true],   // 112 × 1,3 l’emporte sur 125
    [1180, 9, 1, 125, false, true, false],
  ];
  for (const [W, n, s, min, naturelle, serree, tresSerree] of cas) {
    const c = C.Quantieme.colonnesFrise(W, n, s);
    assert.deepEqual({ ...c, min: Math.round(c.min * 10) / 10 }, { min, naturelle, serree, tresSerree }, `${W}/${n}/${s}`);
  }
  // 40 étapes à la largeur minimale : 41 × 112 + 40 gouttières, trop large pour le paysage.
  assert.equal(C.Quantieme.orientationFrise(41 * 112 + 40 * 6).paysage, false);
});

test('rang du jour : premier point après le départ qui n’est pas passé, aucun quand tout est passé', () => {
  const j = (s) => new Date(s + 'T09:00:00');
  const points = [{ depart: true, date: j('2026-03-02') }, { date: j('2026-04-02') }, { date: j('2026-05-04') }];
  assert.equal(C.Quantieme.rangCourant(points, new Date('2026-03-10T12:00:00')), 1);
  assert.equal(C.Quantieme.rangCourant(points, new Date('2026-04-02T23:00:00')), 1);  // le jour même compte
  assert.equal(C.Quantieme.rangCourant(points, new Date('2026-04-03T00:00:00')), 2);
  assert.equal(C.Quantieme.rangCourant(points, new Date('2026-06-01T12:00:00')), -1);
  assert.equal(C.Quantieme.rangCourant(points, new Date('2026-01-01T12:00:00')), 1);  // le départ n'est jamais le rang
});
