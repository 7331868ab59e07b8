// Outils d'une fiche : modèles de procédure, checklist, historique.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { chargerDiligences } = require('./diligences-charger');

const simple = (x) => JSON.parse(JSON.stringify(x));

// Une page chargée avec un litige ouvert ; les services des autres parties sont remplacés après le chargement.
function page(litige) {
  const P = chargerDiligences();
  const journal = { enregistrements: 0, messages: [], questions: [] };
  Object.assign(P, {
    DB: { soc: [], ctr: [], lit: [litige], cons: [] },
    currentLitIdx: 0,
    persist: () => { journal.enregistrements++; return true; },
    toast: (m) => journal.messages.push(m),
    confirm: (q) => { journal.questions.push(q); return true; },
    openM() {}, closeM() {},
    esc: (v) => String(v == null ? '' : v),
  });
  return { P, journal };
}

test('modèles de procédure : des étapes sans date ajoutées, rien de remplacé', () => {
  const { P, journal } = page({ ref: 'LIT-0001', events: [{ date: '2025-01-01', type: 'Assignation', desc: 'x' }] });
  P.renderTL = () => {};
  assert.deepEqual(simple(Object.fromEntries(Object.entries(P.TEMPLATES).map(([k, t]) => [k, t.etapes.length]))),
    { commercial: 5, appel: 4, expertise: 5, prud: 4, recouvrement: 4, transaction: 3 });
  P.sjInterne._litAppliquerModele('commercial');
  P.sjInterne._litAppliquerModele('commercial');
  const evs = P.DB.lit[0].events;
  assert.equal(evs.length, 11);
  assert.deepEqual(simple(evs[1]), { type: 'Mise en demeure', desc: 'Envoi mise en demeure recommandée', date: '', doc: '', url: '' });
  assert.equal(journal.questions[0], 'Ajouter 5 étapes de procédure à ce litige ? Les étapes existantes seront conservées.');
  assert.equal(journal.messages.at(-1), 'Modèle appliqué : 5 étapes ajoutées');
  assert.equal(journal.enregistrements, 2);
});

test('checklist : progression, phases, ligne de résumé', () => {
  const { P } = page({ ref: 'LIT-0001' });
  const cas = [ // tâches, p, ligne
    [[], 0, 'Aucune tâche — ajoutez-en ou choisissez un modèle.'],
    [[{ txt: 'a', done: true }], 100, '1 / 1 tâche complétée'],
    [[{ txt: 'a', done: true }, { txt: 'b', done: true }, { txt: 'c' }], 67, '2 / 3 tâches complétées'],
    [[{ txt: 'a' }, { txt: 'b' }], 0, '0 / 2 tâches complétée'],
  ];
  for (const [taches, p, ligne] of cas) {
    const e = P.sjInterne._chkEtat(taches);
    assert.equal(e.p, p);
    assert.equal(e.ligne, ligne);
  }
  const e = P.sjInterne._chkEtat([{ txt: 'a', phase: 'Instance' }, { txt: 'b', phase: '' }, { txt: 'c', phase: 'Jugement' }, { txt: 'd', phase: 'Instance' }]);
  assert.deepEqual(simple(e.groupes), [
    { phase: 'Instance', taches: [0, 3] }, { phase: 'Général', taches: [1] }, { phase: 'Jugement', taches: [2] }]);
  assert.equal(P.sjInterne._chkTexte({ task: 'ancienne' }), 'ancienne');
  assert.equal(P.sjInterne._chkTexte({ t: 'import' }), 'import');
});

test('checklist : l’ancien champ est versé une fois, puis enregistré', () => {
  const { P, journal } = page({ ref: 'LIT-0001', checks: [{ txt: 'a', phase: 'X', done: false }], checklist: [{ task: 'v1', done: true }, { task: 'v2' }] });
  const taches = P.getChecklist();
  assert.deepEqual(simple(taches.map(P.sjInterne._chkTexte)), ['a', 'v1', 'v2']);
  assert.ok(!('checklist' in P.DB.lit[0]));
  assert.equal(journal.enregistrements, 1);
  P.getChecklist();
  assert.equal(journal.enregistrements, 1);
  const { P: Q } = page({ ref: 'LIT-0002' });
  assert.deepEqual(simple(Q.getChecklist()), []);
  assert.ok(Array.isArray(Q.DB.lit[0].checks));
});

test('modèles de checklist : phases et tâches', () => {
  const { P } = page({ ref: 'LIT-0001' });
  const resume = P.CHK_TPLS.map((t) => [t.nom, t.phases.length, t.phases.reduce((s, p) => s + p[1].length, 0)]);
  assert.deepEqual(simple(resume), [['Litige commercial', 3, 12], ['Procédure d\'appel', 3, 11], ['Expertise judiciaire', 3, 10],
    ['Recouvrement', 2, 7], ['Prud\'hommes', 3, 9]]);
});

test('historique : en tête, 50 au plus, horodaté', () => {
  const { P } = page({ ref: 'LIT-0001' });
  for (let k = 1; k <= 51; k++) P.addHist('n' + k, k % 2 ? 'add' : undefined);
  const h = P.DB.lit[0].hist;
  assert.equal(h.length, 50);
  assert.equal(h[0].txt, 'n51');
  assert.equal(h.at(-1).txt, 'n2', 'la plus ancienne est partie');
  assert.equal(h[0].type, 'add');
  assert.equal(h[1].type, 'info');
  assert.match(h[0].date, /^\d{2}\/\d{2}\/\d{4} \d{2}:\d{2}$/);
  assert.equal(P.sjLitige._histHorodatage(new Date(2026, 2, 5, 9, 7)), '05/03/2026 09:07');
  P.currentLitIdx = -1;
  assert.equal(P.addHist('rien'), false);
});

test('ouvrir deux fois la fiche ne trace « Fiche consultée » qu’une fois', () => {
  const { P } = page({ ref: 'LIT-0001', obj: 'Impayés', events: [], hist: [{ date: '01/01/2026 10:00', txt: 'Fiche consultee', type: 'info' }] });
  // Le cadre n'est pas chargé ici : ce dont l'ouverture a besoin est fourni.
  Object.assign(P, { sjOuvert: () => true, sb: (s) => s, jxBadge: () => '', fmtDate: (s) => s, goPage() {}, renderTL() {} });
  P.openTimeline(0);
  assert.equal(P.DB.lit[0].hist.length, 1, 'l’ancienne orthographe compte');
  P.DB.lit[0].hist.unshift({ date: '', txt: 'Événement ajouté : Audience', type: 'add' });
  P.openTimeline(0);
  P.openTimeline(0);
  assert.deepEqual(simple(P.DB.lit[0].hist.map((x) => x.txt)), ['Fiche consultée', 'Événement ajouté : Audience', 'Fiche consultee']);
  assert.equal(P.currentLitIdx, 0);
});
