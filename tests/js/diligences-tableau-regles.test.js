// Tableau de bord de Zezevovovo : fenêtres de jours, montants, indicateurs, synthèse, alertes.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { pageTableau, egal } = require('./diligences-tableau-commun');

const NB = '\u00a0';
const T = new Date(2026, 0, 10, 9, 30); // samedi 10 janvier 2026, 9 h 30 (heure de Paris)
const jour = (n) => { const d = new Date(2026, 0, 10 + n, 12); return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0'); };

const page = () => pageTableau();
const texte = (w, morceaux) => w.tbTexte(morceaux);
// Les tableaux viennent d'un autre contexte vm : comparés par leur contenu.
const gras = (morceaux) => morceaux.filter((m) => m.b).map((m) => m.t);

test('valeur numérique et texte en euros', () => {
  const w = page();
  const nombres = [['1000.4', 1000.4], ['', 0], [undefined, 0], ['abc', 0], ['12 €', 12], ['.5', 0.5],
    ['Infinity', 0], ['1e3', 1], [' 7', 7], ['-3.2', -3.2], [42, 42]];
  for (const [v, attendu] of nombres) assert.equal(w.sjMontantLu(v), attendu, String(v));
  const euros = [[1234.5, `1${NB}234,5 €`], [1001, `1${NB}001 €`], [0.12345, '0,123 €'], [0, '0 €'],
    [1234567.891, `1${NB}234${NB}567,891 €`]];
  for (const [n, attendu] of euros) assert.equal(w.sjMontantTexte(n), attendu, String(n));
  assert.equal(w.tbEurosArrondis(1000.8), `1${NB}001 €`);
});

test('fenêtre de jours : bornes comprises, jours locaux, changement d’heure', () => {
  const w = page();
  const cas = [[jour(0), 0], [jour(30), 30], [jour(-1), -1], ['2026-01-10T23:59', 0], ['', NaN], ['10/01/2026', NaN]];
  for (const [iso, d] of cas) assert.deepEqual(w.tbEcart(iso, T), d, iso);
  // Du samedi 24 au dimanche 25 octobre 2026 (passage à l'heure d'hiver) : un seul jour.
  assert.equal(w.tbEcart('2026-10-25', new Date(2026, 9, 24, 23, 30)), 1);
  assert.equal(w.tbEcart('2026-03-30', new Date(2026, 2, 28, 0, 10)), 2);
  assert.ok(w.tbDansFenetre(jour(30), T, 0, 30));
  assert.ok(!w.tbDansFenetre(jour(31), T, 0, 30));
});

function baseContrats() {
  return {
    soc: [], cons: [], lit: [],
    ctr: [
      { ref: 'CTR-0001', titre: 'Maintenance', stat: 'En cours', fin: jour(30) },
      { ref: 'CTR-0002', titre: 'Hébergement', stat: 'En cours', fin: jour(31) },
      { ref: 'CTR-0003', titre: 'Nettoyage', stat: 'Résilié', fin: jour(10) },
    ],
  };
}

test('contrats à 30 jours : tuile, tableau, synthèse et fenêtre de détail', () => {
  const w = page();
  const db = baseContrats();
  const e30 = w.KPI_DEFS.find((k) => k.id === 'e30');
  assert.equal(e30.fn(db, T), 2, 'tout statut compte dans la tuile');
  egal(w.tbFinsContrat(db, T).map((x) => x.c.ref), ['CTR-0003', 'CTR-0001']);
  const a = w.tbAccueil(db, T, 'Profil 1');
  assert.equal(a.salut, 'Bonjour. Voici ce qui demande votre attention.');
  assert.equal(texte(w, a.synthese), 'Dans les 30 prochains jours : 1 contrat arrive à échéance.');
  egal(gras(a.synthese), ['1']);
  const pop = w.tbPopIndicateur('e30', db, T);
  egal(pop.lignes.slice(0, 4).map((l) => [l.l, l.v]),
    [['Dans 7 jours', '0'], ['Dans 15 jours', '0'], ['Dans 30 jours', '1'], ['Total à venir', '1']]);
  egal(pop.lignes.slice(4).map((l) => l.v), ['Maintenance', '09/02/2026']);
});

test('synthèse : pluriels, audiences et litiges critiques', () => {
  const w = page();
  const db = { soc: [], cons: [], ctr: [
    { stat: 'En cours', fin: jour(3) }, { stat: 'En cours', fin: jour(4) }],
  lit: [
    { ref: 'LIT-0001', stat: 'Actif', niv: 'Critique', aud: jour(2) },
    { ref: 'LIT-0002', stat: 'Cloture - gagne', niv: 'Critique', aud: jour(40) },
  ] };
  assert.equal(texte(w, w.tbAccueil(db, T, '').synthese),
    'Dans les 30 prochains jours : 2 contrats arrivent à échéance, 1 audience est prévue. 1 litige est classé « critique ».');
  db.ctr = []; db.lit[1].stat = 'En appel';
  assert.equal(texte(w, w.tbAccueil(db, T, '').synthese),
    'Dans les 30 prochains jours : 1 audience est prévue. 2 litiges sont classés « critique ».');
  db.lit = [];
  db.soc = [{ nom: 'X' }];
  assert.equal(texte(w, w.tbAccueil(db, T, '').synthese), "Rien d'urgent dans les 30 prochains jours.");
});

test('salutation : heure, nom par défaut, base vide', () => {
  const w = page();
  const vide = { soc: [], ctr: [], lit: [], cons: [] };
  const cas = [
    [new Date(2026, 0, 10, 17, 59), 'Profil 2', 'Bonjour. Commençons par ajouter vos premiers éléments.'],
    [new Date(2026, 0, 10, 18, 0), 'Mon profil', 'Bonsoir. Commençons par ajouter vos premiers éléments.'],
    [new Date(2026, 0, 10, 9, 0), 'Cabinet Morel', 'Bonjour Cabinet Morel. Commençons par ajouter vos premiers éléments.'],
    [new Date(2026, 0, 10, 9, 0), 'Profil 2b', 'Bonjour Profil 2b. Commençons par ajouter vos premiers éléments.'],
  ];
  for (const [quand, nom, attendu] of cas) assert.equal(w.tbAccueil(vide, quand, nom).salut, attendu, nom);
  assert.equal(w.tbAccueil(vide, T, '').vide, true);
});

test('montant en jeu arrondi et cartes financières', () => {
  const w = page();
  const db = { soc: [], ctr: [{ stat: 'En cours', val: '1000' }, { stat: 'Expiré', val: '50' }], cons: [], lit: [
    { stat: 'Actif', risque: '1000.4', honoraires: '200' },
    { stat: 'Transactionnel', risque: '0.4' },
    { stat: 'Cloture - perdu', risque: '9000', honoraires: '300.5' },
  ] };
  const rt = w.KPI_DEFS.find((k) => k.id === 'rt');
  assert.equal(rt.fmt(rt.fn(db, T)), `1${NB}001 €`);
  const hon = w.KPI_DEFS.find((k) => k.id === 'hon');
  assert.equal(hon.fmt(hon.fn(db, T)), '501 €');
  const f = w.tbFinances(db);
  assert.equal(f.nOuverts, 2);
  assert.equal(f.risqueMoyen, 500);
  assert.equal(f.factures, 2);
  assert.equal(w.tbNombreFr(f.ratio, 1), '20');
  assert.equal(f.valeur, 1000);
  assert.equal(f.nCourants, 1);
});

test('fenêtre « Litiges » : taux de succès sur tous les litiges', () => {
  const w = page();
  const taux = (lit) => w.tbPopIndicateur('la', { lit }, T).lignes.find((l) => l.l === 'Taux de succès').v;
  assert.equal(taux([{ stat: 'Cloture - gagne' }, { stat: 'Actif' }]), '50%');
  assert.equal(taux([]), '—');
  const ca = w.tbPopIndicateur('ca', { ctr: [{ type: 'NDA' }, { type: 'Cession' }, { type: 'Cession' }, { type: 'NDA' }] }, T);
  assert.equal(ca.lignes.find((l) => l.l === 'Type principal').v, 'NDA (2)', 'à égalité, le premier rencontré');
});

test('ordre des tuiles : glisser une tuile prend la place de la cible', () => {
  const w = page();
  const o = ['ca', 'la', 'e30', 'rt'];
  egal(w.tbDeplacerTuile(o, 'e30', 'ca'), ['e30', 'ca', 'la', 'rt']);
  egal(w.tbDeplacerTuile(o, 'ca', 'e30'), ['la', 'e30', 'ca', 'rt']);
  egal(w.tbDeplacerTuile(o, 'la', 'la'), o);
});

test('préférences des tuiles : valeur illisible remplacée par le défaut, enregistrement des deux clés', () => {
  const w = pageTableau({ stockage: { 'sj-kpi-vis': '{oups', 'sj-kpi-ord': '["hon","ca"]' } });
  egal([...w.kpiVis], ['ca', 'la', 'e30', 'rt']);
  egal([...w.kpiOrd], ['hon', 'ca']);
  assert.equal(w.localStorage.getItem('sj-kpi-vis'), '{oups', 'rien n’est réécrit avant saveKpi');
  w.kpiVis.push('soc');
  w.saveKpi();
  assert.equal(w.localStorage.getItem('sj-kpi-vis'), '["ca","la","e30","rt","soc"]');
  assert.equal(w.localStorage.getItem('sj-kpi-ord'), '["hon","ca"]');
});

test('liste d’alertes : fenêtres 7, 8 à 30 et dénonciation tacite', () => {
  const w = page();
  const db = { soc: [], cons: [], lit: [{ ref: 'LIT-0001', obj: 'Loyers', adv: 'Nova', stat: 'Actif', niv: 'Critique' }], ctr: [
    { titre: 'A7', stat: 'En cours', fin: jour(7) },
    { titre: 'A8', stat: 'En cours', fin: jour(8) },
    { titre: 'A31', stat: 'En cours', fin: jour(31) },
    { titre: 'Résilié', stat: 'Résilié', fin: jour(1) },
    { titre: 'Tacite', stat: 'En cours', fin: '2026-04-20', preavis: '3', preavis_unite: 'mois', tacite: true },
    { titre: 'Loin', stat: 'En cours', fin: jour(200), preavis: '3', preavis_unite: 'mois', tacite: true },
  ] };
  const l = w.tbAlertesListe(db, T);
  egal(l.map((x) => [x.cls, texte(w, x.morceaux)]), [
    ['al-r', 'Litige critique : Loyers — Nova'],
    ['al-y', 'Dernier jour pour dénoncer (sinon renouvelé tacitement) : Tacite — 20/01/2026'],
    ['al-r', 'Expire dans 7 jours : A7 — 17/01/2026'],
    ['al-y', 'A renouveler : A8 — 18/01/2026'],
  ]);
  egal(l.map((x) => gras(x.morceaux)[0]), ['Loyers', 'Tacite', 'A7', 'A8']);
});

test('encadré du jour, bandeau et cartes des prochaines échéances', () => {
  const w = page();
  const db = { soc: [], cons: [], ctr: [
    { ref: 'CTR-0001', titre: 'Bail', stat: 'En cours', fin: jour(1), partie: 'SCI' },
    { ref: 'CTR-0002', titre: 'Achat', stat: 'En cours', fin: jour(5) },
    { ref: 'CTR-0003', titre: 'Vieux', stat: 'Résilié', fin: jour(1) },
  ], lit: [
    { ref: 'LIT-0001', obj: 'Loyers', adv: 'Nova', stat: 'Cloture - gagne', aud: jour(0),
      events: [{ date: jour(1), type: 'Conclusions', desc: 'à signifier' }, { date: jour(8), type: 'Audience' }] },
    { ref: 'LIT-0002', obj: 'Marque', adv: 'Zeta', stat: 'Actif', niv: 'Critique', aud: jour(3) },
  ] };
  egal(w.tbAlertesBoite(db, T).map((m) => texte(w, m)), [
    'Contrat CTR-0001 — Bail expire dans 1 jour',
    'Contrat CTR-0002 — Achat expire dans 5 jours',
    "Audience LIT-0001 aujourd'hui — Loyers",
    'Audience LIT-0002 dans 3 jours — Marque',
    'Litige critique LIT-0002 — Marque (Zeta)',
  ]);
  egal(w.tbAlertesJour(db, T).map((m) => texte(w, m)), [
    'Contrat Bail expire dans 1 jour',
    'Contrat Achat expire dans 5 jours',
    'Conclusions LIT-0001 — à signifier dans 1j',
    'Litige critique : Marque — Zeta',
  ]);
  const p = w.tbProchaines(db, T);
  assert.equal(p.aud.l.ref, 'LIT-0002', 'un litige clos n’a pas de prochaine audience');
  assert.equal(p.fin.c.ref, 'CTR-0001');
});

test('activité sur douze mois et comptes des barres', () => {
  const w = page();
  const db = { ctr: [{ debut: '2026-01-03' }, { debut: '2025-02-28' }, { debut: '2025-01-31' }, { type: 'NDA' }],
    lit: [{ date: '2026-01-09' }, { date: '2026-01-01' }, { niv: 'Moyen' }, { niv: 'Eleve' }] };
  const a = w.tbActivite(db, T);
  assert.equal(a.mois.length, 12);
  egal([a.mois[0].annee, a.mois[0].mois, a.mois[0].n], [2025, 1, 1], 'février 2025 en tête, janvier 2025 hors fenêtre');
  egal([a.mois[11].n, a.mois[11].m], [1, 2]);
  assert.equal(a.top, 2);
  const bar = w.tbBarres(db.lit, 'niv', ['Faible', 'Modere', 'Eleve', 'Critique']);
  egal([...bar.comptes], [0, 0, 1, 0]);
  assert.equal(w.tbBarres([], 'niv', ['Faible']).max, 1);
});

test('actions en attente : texte ancien, ordre, limite de dix', () => {
  const w = page();
  const checks = Array.from({ length: 12 }, (_, i) => ({ txt: 'p' + i, done: false }));
  const db = { lit: [{ ref: 'LIT-0001', checks: [{ t: 'ancien', done: false, phase: 'Amiable' }, { txt: 'fait', done: true }] }, { ref: 'LIT-0002', checks }] };
  const l = w.tbEnAttente(db);
  assert.equal(l.length, 10);
  egal([l[0].ref, l[0].txt, l[0].phase, l[1].txt], ['LIT-0001', 'ancien', 'Amiable', 'p0']);
});

test('fenêtres des cartes graphiques et des lignes d’alerte', () => {
  const w = page();
  const db = { ctr: [{ type: 'NDA' }, { type: '' }, { type: 'NDA' }, { ref: 'CTR-0004', titre: 'Bail', type: 'Bail commercial', stat: 'En cours', fin: jour(5) }],
    lit: [{ ref: 'LIT-0001', obj: 'Loyers', niv: 'Critique', stat: 'Actif', risque: '1500', date: '2025-12-02' }] };
  const types = w.sjInterne.tbPopGraphique('types', db, T).lignes.map((l) => [l.l, l.v, l.c]);
  egal(types, [['NDA', '2', 'c-blue'], ['—', '1', 'c-blue'], ['Bail commercial', '1', 'c-blue'], ['Total', '4', 'c-gold']]);
  egal(w.sjInterne.tbPopGraphique('types', { ctr: [] }, T).lignes.map((l) => l.l), ['Aucun contrat', 'Total']);
  const niv = w.sjInterne.tbPopGraphique('niveaux', db, T).lignes.map((l) => [l.l, l.v, l.c]);
  egal(niv.slice(0, 2), [['Critique', '1', 'c-red'], ['Eleve', '0', '']]);
  const act = w.sjInterne.tbPopGraphique('activite', db, T).lignes.map((l) => [l.l, l.v]);
  egal(act, [['12 derniers mois', '4 contrats, 1 litiges'], ['déc. 25', 'Contrats: 0 | Litiges: 1']]);
  const lit = w.tbPopAlerte('lit', 0, db, T);
  assert.equal(lit.actions[0].fn, "goPage('litiges');openTimeline(0)");
  egal(lit.lignes.map((l) => l.v), ['LIT-0001', 'Loyers', '—', '—', 'Critique', `1${NB}500 €`, '—']);
  const ctr = w.tbPopAlerte('ctr', 3, db, T);
  egal(ctr.lignes.map((l) => [l.l, l.v, l.c]).slice(4, 6), [['Fin', '15/01/2026', 'c-red'], ['Jours restants', '5 j', 'c-red']]);
  assert.equal(w.tbPopAlerte('ctr', 9, db, T), null, 'fiche disparue : rien ne s’ouvre');
});

test('placement d’une fenêtre de détail près de son ancre', () => {
  const w = page();
  const V = { w: 1000, h: 800 };
  const cas = [ // ancre, taille, attendu, pourquoi
    [{ left: 100, top: 100, bottom: 140 }, [300, 200], { left: 100, top: 148 }, 'sous l’ancre'],
    [{ left: 900, top: 100, bottom: 140 }, [300, 200], { left: 688, top: 148 }, 'ramenée à gauche'],
    [{ left: -50, top: 600, bottom: 640 }, [300, 200], { left: 12, top: 392 }, 'au-dessus quand rien ne tient dessous'],
    [{ left: 10, top: 100, bottom: 140 }, [300, 700], { left: 12, top: 50 }, 'centrée quand rien ne tient'],
  ];
  for (const [a, [l, h], attendu, pourquoi] of cas) egal(w.tbPlacerPop(a, l, h, V), attendu, pourquoi);
});
