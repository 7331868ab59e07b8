// Frise d'un litige : événements gardés, positions dans le temps, côtés et niveaux des cartes.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { chargerDiligences } = require('./diligences-charger');

const P = chargerDiligences();
const simple = (x) => JSON.parse(JSON.stringify(x));
const AUJ = new Date(2026, 0, 10, 11);
const jour = (n) => P.sjIso(new Date(2026, 0, 10 + n));

test('filtre, fenêtre de temps et messages', () => {
  const evs = [{ date: jour(-40), type: 'Assignation', desc: 'Signifiée' }, { date: '', type: 'Autre' }, { date: jour(5), type: 'Audience', desc: 'Plaidoiries' }];
  const g = P.sjInterne._tlGarder(evs, { q: '', type: '' }, 0, AUJ);
  assert.deepEqual(simple(g.garde.map((x) => x.idx)), [1, 0, 2], 'triés par date, sans date d’abord, chacun avec sa place dans events');
  assert.deepEqual(simple(P.sjInterne._tlGarder(evs, { q: '', type: '' }, 7, AUJ).garde.map((x) => x.idx)), [2]);
  assert.deepEqual(simple(P.sjInterne._tlGarder(evs, { q: '', type: '' }, 30, AUJ).garde.map((x) => x.idx)), [2]);
  assert.deepEqual(simple(P.sjInterne._tlGarder(evs, { q: '', type: '' }, 90, AUJ).garde.map((x) => x.idx)), [0, 2]);
  assert.equal(P.sjInterne._tlGarder([evs[0], evs[1]], {}, 7, AUJ).message,
    'Aucun des 2 événements du dossier ne tombe dans les 7 jours autour d\'aujourd\'hui. Choisissez « Tout » pour les revoir.');
  assert.equal(P.sjInterne._tlGarder([], {}, 0, AUJ).message, 'Aucun événement');
  assert.equal(P.sjInterne._tlGarder([], {}, 7, AUJ).message, 'Aucun événement');
  assert.deepEqual(simple(P.sjInterne._tlGarder(evs, { q: 'plaid', type: '' }, 0, AUJ).garde.map((x) => x.idx)), [2]);
  assert.deepEqual(simple(P.sjInterne._tlGarder(evs, { q: '', type: 'Assignation' }, 0, AUJ).garde.map((x) => x.idx)), [0]);
  assert.equal(P.sjInterne._tlGarder(evs, { q: '', type: 'Jugement' }, 0, AUJ).message, 'Aucun événement');
});

const mesurer = (evs, z = 1) => P.sjInterne._tlMesures(P.sjInterne._tlGarder(evs, {}, 0, AUJ).garde, z, AUJ);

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
  const niveaux = (xs) => simple(P.sjInterne._tlNiveaux(xs.map((x, rang) => ({ x, rang }))).map((p) => p.cote + p.niveau));
  assert.deepEqual(niveaux([100, 100]), ['haut0', 'bas0'], 'même jour : de part et d’autre de l’axe');
  assert.deepEqual(niveaux([100, 100, 100]), ['haut0', 'bas0', 'haut1']);
  assert.deepEqual(niveaux([100, 268, 436]), ['haut0', 'bas0', 'haut0'], '168 px d’écart : même niveau');
  assert.deepEqual(niveaux([100, 150, 200, 250]), ['haut0', 'bas0', 'haut1', 'bas1']);
  // Le côté opposé est pris quand il offre un niveau plus bas.
  assert.deepEqual(niveaux([100, 100, 400, 410]), ['haut0', 'bas0', 'haut0', 'bas0']);
  assert.deepEqual(niveaux([100, 110, 120, 500]), ['haut0', 'bas0', 'haut1', 'bas0']);
});

// Placement complet, sans le DOM : les cartes d'une frise et leurs hauteurs.
const placer = (evs, filtre = {}, echelle = 1) => P.tlPlacement(evs, filtre, { echelle, zoom: 0, aujourdhui: AUJ });
const types = (p) => simple(p.cartes.map((c) => c.ev.type));

// Deux cartes se chevauchent quand leurs rectangles (bande en px) se coupent.
function rectangles(p, hauteurs) {
  const h = P.tlHauteurs(p.cartes, hauteurs);
  return p.cartes.map((c, k) => {
    const haut = c.cote === 'haut' ? h.hauts[k] : h.hauts[k] + 14 + h.tiges[k];
    return { gauche: c.gauche, droite: c.gauche + 155, haut, bas: haut + hauteurs[k], type: c.ev.type };
  });
}
const coupe = (a, b) => a.gauche < b.droite && b.gauche < a.droite && a.haut < b.bas && b.haut < a.bas;

test('placement : ordre des dates, alternance des côtés, aucune carte sur une autre', () => {
  const loin = placer([{ date: '2025-09-01', type: 'C' }, { date: '2025-01-01', type: 'A' }, { date: '2025-05-01', type: 'B' },
    { date: '2025-12-31', type: 'D' }]);
  assert.deepEqual(types(loin), ['A', 'B', 'C', 'D'], 'dans l’ordre des dates');
  assert.deepEqual(simple(loin.cartes.map((c) => c.idx)), [1, 2, 0, 3], 'chacune garde sa place dans events');
  assert.ok(loin.cartes.every((c, k) => k === 0 || c.x > loin.cartes[k - 1].x), 'x croissants');
  assert.deepEqual(simple(loin.cartes.map((c) => c.cote + c.niveau)), ['haut0', 'bas0', 'haut0', 'bas0'], 'alternance');
  assert.ok(loin.cartes.every((c) => c.gauche === c.x - 155 / 2), 'la carte est centrée sur son point');

  // Dix événements en dix jours, cartes de hauteurs différentes : aucune ne touche une autre.
  const serres = Array.from({ length: 10 }, (_, k) => ({ date: '2025-03-' + String(k + 1).padStart(2, '0'), type: 'T' + k }));
  serres.push({ date: '2026-06-01', type: 'Loin' });
  for (const echelle of [0.4, 1, 4]) {
    const p = placer(serres, {}, echelle);
    const hauteurs = p.cartes.map((c, k) => 50 + (k % 3) * 17);
    const r = rectangles(p, hauteurs);
    for (let i = 0; i < r.length; i++) {
      for (let j = i + 1; j < r.length; j++) assert.ok(!coupe(r[i], r[j]), `échelle ${echelle} : ${r[i].type} et ${r[j].type} se chevauchent`);
    }
    const h = P.tlHauteurs(p.cartes, hauteurs);
    assert.ok(r.every((x) => x.haut >= 0 && x.bas <= h.hauteur), `échelle ${echelle} : tout tient dans la bande`);
    assert.ok(h.hauts.every((t, k) => (p.cartes[k].cote === 'haut' ? t + hauteurs[k] + h.tiges[k] + 7 : t + 7) === h.axe), 'chaque point est centré sur l’axe');
  }
});

test('placement : liste vide, un seul événement, même jour, filtre', () => {
  assert.deepEqual(simple(placer([])), { message: 'Aucun événement' });
  assert.deepEqual(simple(placer(null)), { message: 'Aucun événement' });

  const un = placer([{ date: '2025-03-01', type: 'Audience' }]);
  assert.deepEqual(simple(un.cartes.map((c) => [c.x, c.cote, c.niveau])), [[100, 'haut', 0]]);
  assert.equal(un.annees.length, 0);
  assert.equal(un.largeur, 365 * 1.16 * 3 + 200);
  const h = P.tlHauteurs(un.cartes, [60]);
  // Nœud de 138 px (60 de carte, 64 de tige, 14 de point) : l'axe à 138 + 16, le point centré dessus ;
  // dessous, 40 px réservés et 28 de marge.
  assert.deepEqual(simple(h), { tiges: [64], hauts: [23], axe: 154, trait: 153, traitAn: 146, texteAn: 164, hauteur: 222 });

  const meme = placer([{ date: '2025-03-01', type: 'A' }, { date: '2025-03-01', type: 'B' }, { date: '2025-03-01', type: 'C' }]);
  assert.equal(new Set(meme.cartes.map((c) => c.x)).size, 1, 'même jour, même x');
  assert.deepEqual(simple(meme.cartes.map((c) => c.cote + c.niveau)), ['haut0', 'bas0', 'haut1']);
  const hm = P.tlHauteurs(meme.cartes, [50, 70, 60]);
  assert.deepEqual(simple(hm.tiges), [64, 64, 64 + 70 + 16], 'le second niveau passe au-dessus de la plus haute carte');

  const evs = [{ date: '2025-01-05', type: 'Assignation', desc: 'Signifiée' }, { date: '2025-02-05', type: 'Audience', desc: 'Renvoi' },
    { date: '2025-03-05', type: 'Audience', desc: 'Plaidoiries' }];
  assert.deepEqual(simple(placer(evs, { type: 'Audience' }).cartes.map((c) => c.idx)), [1, 2]);
  assert.deepEqual(simple(placer(evs, { q: 'plaid' }).cartes.map((c) => c.idx)), [2]);
  assert.deepEqual(simple(placer(evs, { q: 'plaid' }).cartes.map((c) => c.cote)), ['haut'], 'l’alternance repart des cartes gardées');
  assert.equal(placer(evs, { type: 'Jugement' }).message, 'Aucun événement');
});
