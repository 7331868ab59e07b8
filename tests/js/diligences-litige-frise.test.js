// Frise d'un litige : événements gardés, positions dans le temps, côtés et niveaux des cartes.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { chargerDiligences } = require('./diligences-charger');

const P = chargerDiligences();
const simple = (x) => JSON.parse(JSON.stringify(x));
const AUJ = new Date(2026, 0, 10, 11);
const jour = (n) => P.pdIso(new Date(2026, 0, 10 + n));

test('filtre, fenêtre de temps et messages', () => {
  const evs = [{ date: jour(-40), type: 'Assignation', desc: 'Signifiée' }, { date: '', type: 'Autre' }, { date: jour(5), type: 'Audience', desc: 'Plaidoiries' }];
  const g = P._tlGarder(evs, { q: '', type: '' }, 0, AUJ);
  assert.deepEqual(simple(g.garde.map((x) => x.idx)), [1, 0, 2], 'triés par date, sans date d’abord, chacun avec sa place dans events');
  assert.deepEqual(simple(P._tlGarder(evs, { q: '', type: '' }, 7, AUJ).garde.map((x) => x.idx)), [2]);
  assert.deepEqual(simple(P._tlGarder(evs, { q: '', type: '' }, 30, AUJ).garde.map((x) => x.idx)), [2]);
  assert.deepEqual(simple(P._tlGarder(evs, { q: '', type: '' }, 90, AUJ).garde.map((x) => x.idx)), [0, 2]);
  assert.equal(P._tlGarder([evs[0], evs[1]], {}, 7, AUJ).message,
    'Aucun des 2 événements du dossier ne tombe dans les 7 jours autour d\'aujourd\'hui. Choisissez « Tout » pour les revoir.');
  assert.equal(P._tlGarder([], {}, 0, AUJ).message, 'Aucun événement');
  assert.equal(P._tlGarder([], {}, 7, AUJ).message, 'Aucun événement');
  assert.deepEqual(simple(P._tlGarder(evs, { q: 'plaid', type: '' }, 0, AUJ).garde.map((x) => x.idx)), [2]);
  assert.deepEqual(simple(P._tlGarder(evs, { q: '', type: 'Assignation' }, 0, AUJ).garde.map((x) => x.idx)), [0]);
  assert.equal(P._tlGarder(evs, { q: '', type: 'Jugement' }, 0, AUJ).message, 'Aucun événement');
});

const mesurer = (evs, z = 1) => P._tlMesures(P._tlGarder(evs, {}, 0, AUJ).garde, z, AUJ);

test('positions : proportionnelles au temps avec deux dates ou plus', () => {
  const m = mesurer([{ date: '2025-01-01', type: 'A' }, { date: '2025-12-27', type: 'B' }, { date: '2025-07-01', type: 'C' }]);
  // 360 jours élargis de 8 % de chaque côté : 417,6 jours ; 3 cartes → 3 px par jour au moins.
  assert.ok(Math.abs(m.D - 417.6) < 1e-9);
  const pxJour = Math.max(3, 160 / (417.6 / 2));
  assert.ok(Math.abs(m.W - Math.max(417.6 * pxJour + 200, 3 * 160 + 200, 900)) < 1e-9);
  const [a, c, b] = m.points;
  assert.equal(a.ev.type, 'A');
  assert.ok(Math.abs(a.x - (100 + (0.08 / 1.16) * (m.W - 200))) < 1e-6);
  assert.ok(Math.abs(b.x - (100 + (1.08 / 1.16) * (m.W - 200))) < 1e-6);
  assert.ok(a.x < c.x && c.x < b.x);
  // Repères d'années : 2024 (bord gauche, ramené dans la bande), 2025, 2026.
  assert.deepEqual(simple(m.annees.map((x) => x.annee)), [2024, 2025, 2026]);
  assert.equal(m.annees[0].x, 0);
  assert.ok(Math.abs(m.annees[1].x - a.x) < 1e-6, '1er janvier 2025 = date de A');
});

test('positions : par rang avec une seule date, et pour les événements sans date', () => {
  const seul = mesurer([{ date: '2025-03-01', type: 'A' }, { date: '', type: 'B' }, { date: '', type: 'C' }]);
  assert.deepEqual(simple(seul.points.map((p) => p.x)), [100, 260, 420]);
  assert.equal(seul.annees.length, 0);
  const double = mesurer([{ date: '2025-03-01', type: 'A' }, { date: '', type: 'U' }, { date: '2025-04-01', type: 'B' }], 1.35);
  assert.deepEqual(simple(double.points.map((p) => p.ev.type)), ['A', 'B', 'U'], 'les sans-date après les datés');
  assert.ok(Math.abs(double.points[2].x - (100 + 2 * 160 * 1.35)) < 1e-9);
  // Même jour : même x ; l'étendue nulle compte pour 365 jours élargis de 8 % de chaque côté.
  const meme = mesurer([{ date: '2025-03-01', type: 'A' }, { date: '2025-03-01', type: 'B' }]);
  assert.equal(meme.points[0].x, meme.points[1].x);
  assert.ok(Math.abs(meme.D - 2 * 0.08 * 365) < 1e-9);
  // Sans aucune date : une année élargie, à 3 px par jour au moins.
  assert.ok(Math.abs(mesurer([{ date: '', type: 'A' }]).W - (365 * 1.16 * 3 + 200)) < 1e-9);
});

test('cartes : côté préféré, autre côté, niveaux', () => {
  const niveaux = (xs) => simple(P._tlNiveaux(xs.map((x, rang) => ({ x, rang }))).map((p) => p.cote + p.niveau));
  assert.deepEqual(niveaux([100, 100]), ['haut0', 'bas0'], 'même jour : de part et d’autre de l’axe');
  assert.deepEqual(niveaux([100, 100, 100]), ['haut0', 'bas0', 'haut1']);
  assert.deepEqual(niveaux([100, 268, 436]), ['haut0', 'bas0', 'haut0'], '168 px d’écart : même niveau');
  assert.deepEqual(niveaux([100, 150, 200, 250]), ['haut0', 'bas0', 'haut1', 'bas1']);
  // Le côté opposé est pris quand il offre un niveau plus bas.
  assert.deepEqual(niveaux([100, 100, 400, 410]), ['haut0', 'bas0', 'haut0', 'bas0']);
  assert.deepEqual(niveaux([100, 110, 120, 500]), ['haut0', 'bas0', 'haut1', 'bas0']);
});
