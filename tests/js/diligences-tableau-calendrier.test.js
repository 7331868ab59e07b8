// Page « Échéances et audiences » : grille, entrées, prochains événements, vue choisie, CSV.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { pageTableau, egal } = require('./diligences-tableau-commun');

const T = new Date(2026, 2, 1, 10, 0); // dimanche 1er mars 2026

const page = () => pageTableau();

const BASE = {
  ctr: [
    { ref: 'CTR-0001', titre: 'Maintenance des ascenseurs du siège', stat: 'Expiré', fin: '2026-03-20', partie: 'Otis', preavis: '10' },
    { ref: 'CTR-0002', titre: 'Passé', stat: 'En cours', fin: '2026-02-27' },
  ],
  lit: [{
    ref: 'LIT-0001', obj: 'Loyers impayés du local commercial', adv: 'Nova', aud: '2026-03-10', aud_heure: '14:30', chambre: '3e ch.',
    events: [{ date: '2026-03-10', type: 'Audience' }, { date: '2026-03-05', type: 'Conclusions' }, { date: '', type: 'Note' }],
  }],
};

test('grille : semaines du lundi, cases vides avant et après', () => {
  const w = page();
  const cas = [[2026, 2, { avant: 6, jours: 31, apres: 5 }, 'mars 2026 commence un dimanche'],
    [2027, 1, { avant: 0, jours: 28, apres: 0 }, 'février 2027 : quatre semaines pleines'],
    [2024, 1, { avant: 3, jours: 29, apres: 3 }, 'février bissextile']];
  for (const [a, m, attendu, pourquoi] of cas) egal(w.tbCalGrille(a, m), attendu, pourquoi);
});

test('entrées de la grille : tout statut, libellés coupés, audience et événement « Audience » tous deux', () => {
  const w = page();
  egal(w.tbCalEntrees(BASE).map((e) => [e.date, e.label, e.cls]), [
    ['2026-03-20', 'Maintenance des ascens', 'ctr'],
    ['2026-02-27', 'Passé', 'ctr'],
    ['2026-03-10', 'Dénoncer : Maintenance de', 'ctr'],
    ['2026-03-10', 'Audience LIT-0001', 'lit'],
    ['2026-03-10', 'Audience LIT-0001', 'lit'],
    ['2026-03-05', 'Conclusions LIT-0001', 'proc'],
  ]);
  assert.equal(w.tbCalEntrees(BASE)[5].full, 'Conclusions — Loyers impayés du local commercial (LIT-0001)');
});

test('prochains événements : à partir d’aujourd’hui, sans doublon, heure et chambre', () => {
  const w = page();
  egal(w.tbCalAVenir(BASE, T).map((e) => [e.date, e.type, e.full, e.partie]), [
    ['2026-03-05', 'Conclusions', 'Conclusions — Loyers impayés du local commercial', 'Nova'],
    ['2026-03-10', 'Dernier jour pour dénoncer', 'Dernier jour pour dénoncer : Maintenance des ascenseurs du siège (CTR-0001)', 'Otis'],
    ['2026-03-10', 'Audience', 'Audience — Loyers impayés du local commercial à 14 h 30 (3e ch.)', 'Nova'],
    ['2026-03-20', 'Fin du contrat', 'Maintenance des ascenseurs du siège (CTR-0001)', 'Otis'],
  ]);
  const hier = w.tbCalAVenir({ ctr: [{ titre: 'x', fin: '2026-02-28' }, { titre: 'y', fin: '2026-03-01' }] }, T);
  egal(hier.map((e) => e.label), ['y'], 'hier exclu, aujourd’hui gardé');
  const csv = w.tbCalCsv(w.tbCalAVenir(BASE, T));
  egal(csv.titres, ['Date', 'Type', 'Échéance', 'Partie']);
  egal(csv.lignes[0], ['2026-03-05', 'Conclusions', 'Conclusions — Loyers impayés du local commercial', 'Nova']);
});

test('vue : le choix mémorisé, sinon la liste quand le mois est vide et que quelque chose arrive', () => {
  const w = page();
  const cas = [[null, 0, 3, 'liste'], [null, 2, 3, 'cal'], [null, 0, 0, 'cal'], ['cal', 0, 3, 'cal'], ['liste', 5, 0, 'liste'], ['autre', 0, 1, 'liste']];
  for (const [stockee, mois, aVenir, attendu] of cas) assert.equal(w.tbCalVueAuto(stockee, mois, aVenir), attendu, JSON.stringify([stockee, mois, aVenir]));
});

test('fenêtre d’un jour : date en toutes lettres, contrats, événements, actions', () => {
  const w = page();
  const p = w.tbCalJourPop(BASE, '2026-03-10');
  assert.equal(p.titre, 'mardi 10 mars 2026');
  egal(p.lignes, [{ l: 'Date', v: 'mardi 10 mars 2026', c: 'c-gold' }, { l: 'Audience', v: 'LIT-0001 — Loyers impayés du lo', c: 'c-red' }]);
  egal(p.actions, [{ label: 'Ouvrir dossier LIT-0001', fn: "goPage('litiges');openTimeline(0)" }]);
  const ctr = w.tbCalJourPop(BASE, '2026-03-20');
  egal(ctr.lignes[1], { l: 'Contrat', v: 'Maintenance des ascenseurs d', c: 'c-blue' });
  egal(ctr.actions.map((a) => a.fn), ["goPage('contrats')"]);
  egal(w.tbCalJourPop(BASE, '2026-03-11'), { titre: 'mercredi 11 mars 2026', lignes: [{ l: 'Aucun événement', v: '—', c: '' }], actions: [] });
});
