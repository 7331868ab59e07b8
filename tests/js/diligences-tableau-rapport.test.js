// Rapport de situation : petites règles, calendrier, phrases « En bref », sections.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { pageTableau, egal } = require('./diligences-tableau-commun');

const NB = '\u00a0';
const T = new Date(2026, 0, 10, 9, 0);
const jour = (n) => { const d = new Date(2026, 0, 10 + n, 12); return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0'); };

function page() {
  const w = pageTableau();
  return w;
}
const phrases = (w, h, db) => w.rxBref(h, db, T).map((m) => w.tbTexte(m));

test('petites règles : dates, euros, pluriels, urgences, niveaux', () => {
  const w = page();
  assert.equal(w.rxDate('2026-12-14'), 'lun. 14 déc.');
  assert.equal(w.rxDate('2026-12-14T10:00', true), 'lundi 14 décembre 2026');
  assert.equal(w.rxDate('demain'), '');
  assert.equal(w.rxEuros(1234.6), `1${NB}235${NB}€`);
  assert.equal(w.rxPl(1, 'jour', 'jours'), `1${NB}jour`);
  assert.equal(w.rxPl(0, 'jour', 'jours'), `0${NB}jour`);
  assert.equal(w.rxMin('Fin du contrat'), 'fin du contrat');
  const u = [[-3, 'u-retard', `en retard de 3${NB}jours`], [0, 'u-urgent', 'aujourd’hui'], [1, 'u-urgent', 'demain'],
    [7, 'u-urgent', `dans 7${NB}jours`], [8, 'u-bientot', `dans 8${NB}jours`], [31, '', `dans 31${NB}jours`]];
  for (const [j, cls, texte] of u) egal(w.rxUrgence(j), { cls, texte }, String(j));
  egal(w.rxNiveau('Eleve'), { cls: 'u-urgent', texte: 'Élevé' });
  egal(w.rxNiveau(''), { cls: 'rx-gris', texte: '–' });
  assert.equal(w.rxConsOuverte({ stat: '' }), true);
  assert.equal(w.rxConsOuverte({ stat: 'Répondu' }), false);
});

test('contrat échu il y a trois jours : ligne en retard et première phrase', () => {
  const w = page();
  const db = { ctr: [{ ref: 'CTR-0001', titre: 'Maintenance', stat: 'En cours', fin: jour(-3) }] };
  const cal = w.rxCalendrier(30, db, T);
  egal(cal.map((x) => [x.j, x.quoi, x.dossier]), [[-3, 'Fin du contrat — à renouveler ou laisser finir', 'CTR-0001 · Maintenance']]);
  const p = w.rxBref(30, db, T);
  assert.equal(w.tbTexte(p[0]), `1${NB}date est dépassée sans suite enregistrée : fin du contrat — à renouveler ou laisser finir (CTR-0001 · Maintenance).`);
  egal(p[0].filter((m) => m.b).map((m) => m.t), [`1${NB}date est dépassée`]);
  assert.equal(w.tbTexte(p[1]), `Rien d’urgent dans les 7 prochains jours ; 1${NB}date d’ici 30 jours.`);
});

test('phrases : litiges critiques, contrats d’ici l’horizon, consultations, temps', () => {
  const w = page();
  const db = {
    lit: [
      { ref: 'LIT-0001', obj: 'A', stat: 'Actif', niv: 'Critique', risque: '1500', jur: 'TJ', avocat: 'X', events: [{ date: jour(2), type: 'Conclusions', desc: 'à déposer' }],
        temps: [{ date: jour(0), min: 90 }, { date: jour(-8), min: 30 }] },
      { ref: 'LIT-0002', obj: 'B', stat: 'Actif', niv: 'Critique', risque: '500.4', jur: 'TJ', avocat: 'Y', events: [{ date: jour(-1), type: 'Note' }] },
    ],
    ctr: [{ ref: 'CTR-0001', titre: 'Bail', stat: 'En cours', fin: jour(10) }],
    cons: [{ ref: 'CONS-0001', obj: 'Q', stat: 'En cours', date: jour(-4) }, { ref: 'CONS-0002', obj: 'R', stat: 'Répondu', date: jour(-40) }],
  };
  egal(phrases(w, 7, db), [
    `1${NB}date est dépassée sans suite enregistrée : réponse attendue (CONS-0001 · Q).`,
    `1${NB}échéance dans les 7 jours, la première le lun. 12 janv. : conclusions — à déposer (LIT-0001 · A).`,
    `2${NB}litiges en cours, pour 2${NB}000${NB}€ en jeu ; 2 sont classés « critique ».`,
    `1${NB}contrat actif ; aucun ne se termine d’ici 7 jours.`,
    `1${NB}consultation attend une réponse, la plus ancienne depuis 4${NB}jours.`,
    '1 h 30 de temps saisi sur les 7 derniers jours.',
  ]);
  assert.equal(phrases(w, 30, db)[3], `1${NB}contrat actif, dont 1 qui se termine d’ici 30 jours.`);
  assert.equal(w.rxCalendrier(7, db, T).length, 2, 'la fin du contrat à 10 jours n’est pas dans l’horizon de 7');
});

test('litige à l’audience passée : rien de prévu, dossier à compléter', () => {
  const w = page();
  const db = { lit: [{ ref: 'LIT-0001', obj: 'Loyers', stat: 'Actif', aud: jour(-1) }] };
  egal(w.rxCalendrier(30, db, T), []);
  assert.equal(w.rxProchaine(db.lit[0], T), null);
  egal(w.rxManques(db.lit[0], T), ['juridiction', 'n° RG', 'montant en jeu', 'étapes de la frise']);
  db.lit[0].events = [{ date: jour(-5), type: 'Assignation' }];
  egal(w.rxManques(db.lit[0], T), ['juridiction', 'n° RG', 'montant en jeu']);
  const h = String(w.rxContenu(30, db, T));
  assert.match(h, /Aucune date dans les 30 prochains jours\./);
  assert.match(h, /Rien de prévu/);
  assert.match(h, /manque : juridiction, n° RG, montant en jeu/);
});

test('prochaine étape : la plus proche, l’événement avant l’audience à égalité', () => {
  const w = page();
  const l = { aud: jour(3), events: [{ date: jour(3), type: 'Plaidoirie' }, { date: jour(9), type: 'Délibéré' }, { date: jour(-1), type: 'Passé' }] };
  egal(w.rxProchaine(l, T), { texte: 'Plaidoirie', date: jour(3), j: 3 });
});

test('sections : base vide, temps sans taux, « Et n autres dates »', () => {
  const w = page();
  assert.match(String(w.rxContenu(30, {}, T)), /Rien à rapporter pour l’instant/);
  const db = { lit: [{ ref: 'LIT-0001', obj: 'A', stat: 'Cloture - gagne', temps: [{ date: jour(0), min: 60 }], honoraires: '800' }],
    ctr: Array.from({ length: 27 }, (_, i) => ({ ref: 'CTR-' + i, titre: 'C' + i, stat: 'En cours', fin: jour(i) })) };
  w.DB = db; // la valeur du temps lit les réglages du cabinet dans la base ouverte
  const h = String(w.rxContenu(30, db, T));
  assert.match(h, /Et 2 autres dates\./);
  assert.ok(!/Valeur HT/.test(h));
  assert.match(h, /Réglez un taux horaire/);
  w.tpsTotaux = () => ({ min: 60, ht: 150, tva: 30, ttc: 180 });
  assert.match(String(w.rxContenu(30, db, T)), /Valeur HT/);
});
