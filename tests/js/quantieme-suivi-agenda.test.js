// « Mes affaires » de Dodevozez sans le dessiner : portefeuille, lignes de l'agenda, résumé pour
// l'Accueil, rappels et agenda mémorisé. À lancer avec TZ=Europe/Paris.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { charger } = require('./charger.js');

const FICHIERS = ['pages/quantieme-referentiel.js', 'pages/quantieme/calendrier.js', 'pages/quantieme/moteur.js',
  'pages/quantieme/outils.js', 'pages/quantieme/app.js', 'pages/quantieme/etat.js', 'pages/quantieme/agenda.js'];
const C = charger(FICHIERS);
const AUJ = new Date(2026, 5, 1, 10, 0);  // lundi 1er juin 2026
const jour = (n, h = 9) => new Date(2026, 5, 1 + n, h, 0);

const etat = (procedure, dossier = '', depart = '2026-05-15', etapes = {}) => ({
  v: 1, procedure, depart, heure: '09:00', dossier, distance: 0, alsace: 0, carnet: '', etapes, supprimees: [], pieces: [],
});

// Une affaire d'essai : [libellé, écart en jours, réglages de l'étape].
function affaire(dossier, procedure, juridiction, etapes) {
  const echeances = etapes.map(([libelle, n, reglages], i) => ({
    etape: { id: 'e' + i, libelle, texte: 'art. ' + i, nature: 'imperatif', pieces: [], fait: false, ...reglages },
    date: typeof n === 'number' ? jour(n) : n,
  })).sort((a, b) => a.date - b.date);
  return { etat: {}, hydrate: { dossier, procedure: { nom: procedure, juridiction }, echeances } };
}

const vue = (reglages) => ({ horizon: 30, filtre: '', tri: 'date', impSeuls: false, ...reglages });
const libelles = (lignes) => Array.from(lignes, (l) => l.etape.libelle);

test('portefeuille : une affaire par procédure et par nom, la dernière l’emporte', () => {
  const p = [];
  assert.equal(C.Quantieme.deposerDans(p, etat('ipayer', 'Martin', '2026-03-02')), 0);
  assert.equal(C.Quantieme.deposerDans(p, etat('ipayer', '  MARTIN ', '2026-04-02')), 0);
  assert.equal(p.length, 1);
  assert.equal(p[0].etat.depart, '2026-04-02');
  assert.equal(C.Quantieme.deposerDans(p, etat('ipayer')), 1);
  assert.equal(C.Quantieme.deposerDans(p, etat('ipayer', '', '2026-05-01')), 1, 'deux dossiers sans nom font une affaire');
  assert.equal(C.Quantieme.deposerDans(p, etat('inconnue', 'X')), -1);
  assert.equal(C.Quantieme.deposerDans(p, etat('ipayer', 'Y', '2026-02-31')), -1);
  assert.equal(p.length, 2);
  assert.equal(p[1].hydrate.echeances.length, 2);
  assert.equal(C.Quantieme.cleEtat(etat('ipayer', ' Été ')), 'ipayer|été');
});

test('agenda : fenêtre de 15 jours, retards toujours là, étapes faites jamais', () => {
  const p = [affaire('A', 'P', 'J', [
    ['+16', 16], ['+15 à 9 h', 15], ['+14', 14], ['il y a un an', -365], ['fait', 2, { fait: true }], ['+40', 40],
  ])];
  assert.deepEqual(libelles(C.Quantieme.lignesAgenda(p, vue({ horizon: 15 }), AUJ)), ['il y a un an', '+14']);
  // La limite est minuit + 15 jours : 9 h le quinzième jour la dépasse déjà.
  assert.deepEqual(libelles(C.Quantieme.lignesAgenda(p, vue({ horizon: 15 }), AUJ)).includes('+15 à 9 h'), false);
  const p2 = [affaire('A', 'P', 'J', [['minuit du 15e', new Date(2026, 5, 16, 0, 0)]])];
  assert.equal(C.Quantieme.lignesAgenda(p2, vue({ horizon: 15 }), AUJ).length, 1);
  assert.deepEqual(libelles(C.Quantieme.lignesAgenda(p, vue({ horizon: 0 }), AUJ)), ['il y a un an', '+14', '+15 à 9 h', '+16', '+40']);
  const l = C.Quantieme.lignesAgenda(p, vue(), AUJ)[1];
  assert.equal(l.jours, 14);
  assert.equal(l.dossier, 'A');
  assert.equal(C.Quantieme.lignesAgenda([affaire('  ', 'P', 'J', [['x', 1]])], vue(), AUJ)[0].dossier, 'Sans référence');
});

test('agenda : filtre sans accents, impératifs seuls', () => {
  const p = [
    affaire('Dupont', 'Appel civil', 'Cour d’appel', [["Délai d'appel", 3], ['Conclusions', 5, { nature: 'indicatif' }]]),
    affaire('Martin', 'Référé', 'Tribunal judiciaire', [['Audience', 4, { charge: 'autorite' }], ['Au plus tôt', 6]]),
  ];
  assert.deepEqual(libelles(C.Quantieme.lignesAgenda(p, vue({ filtre: 'delai appel' }), AUJ)), ["Délai d'appel"]);
  assert.deepEqual(libelles(C.Quantieme.lignesAgenda(p, vue({ filtre: '  MARTIN   tribunal ' }), AUJ)), ['Audience', 'Au plus tôt']);
  assert.deepEqual(libelles(C.Quantieme.lignesAgenda(p, vue({ filtre: 'art. 1' }), AUJ)), ['Conclusions', 'Au plus tôt']);
  assert.deepEqual(libelles(C.Quantieme.lignesAgenda(p, vue({ impSeuls: true }), AUJ)), ["Délai d'appel"]);
  assert.deepEqual(Array.from(C.Quantieme.lignesAgenda(p, vue(), AUJ), (l) => C.Quantieme.badgeAgenda(l.etape)),
    ['Impératif', 'À surveiller', 'Indicatif', 'Indicatif']);
});

test('agenda : tris et séparateurs', () => {
  const p = [
    affaire('A', 'Zeta', 'Tribunal judiciaire', [['a-juil', 35], ['a-retard', -3]]),
    affaire('B', 'Alpha', 'Cour d’appel', [['b-juin', 5], ['b-retard', -10]]),
  ];
  const tout = vue({ horizon: 0 });
  const rendu = (tri) => Array.from(C.Quantieme.elementsAgenda(C.Quantieme.lignesAgenda(p, { ...tout, tri }, AUJ), tri),
    (x) => x.separateur ? '§' + x.separateur : x.ligne.etape.libelle);
  assert.deepEqual(rendu('date'), ['§En retard', 'b-retard', 'a-retard', '§juin 2026', 'b-juin', '§juillet 2026', 'a-juil']);
  assert.deepEqual(rendu('retards'), rendu('date'));
  assert.deepEqual(rendu('juridiction'), ['§En retard', 'b-retard', 'b-juin', 'a-retard', 'a-juil']);
  assert.deepEqual(rendu('procedure'), ['§En retard', 'b-retard', 'b-juin', 'a-retard', 'a-juil']);
  // « Retards en tête » met un retard tardif avant une échéance plus ancienne qui n'est pas en retard.
  const q = [affaire('C', 'P', 'J', [['à venir', 2]]), affaire('D', 'P', 'J', [['retard', -1]])];
  assert.deepEqual(libelles(C.Quantieme.lignesAgenda(q, vue({ tri: 'retards' }), AUJ)), ['retard', 'à venir']);
  assert.deepEqual([-4, 0, 3].map((n) => C.Quantieme.texteJours(n)), ['J + 4', "aujourd'hui", 'J − 3']);
});

test('résumé pour l’Accueil : 60 lignes, 90 jours, retards compris', () => {
  const soixanteDix = Array.from({ length: 70 }, (_, i) => ['e' + (i + 1), 90 - i]);
  const p = [
    affaire('Gros', 'P', 'J', soixanteDix),
    affaire('Loin', 'P', 'J', [['+91', 91], ['fait', -2, { fait: true }]]),
    affaire('', 'Q', 'J', [['an dernier', new Date(2025, 5, 20, 9)], ['estimée', 3, { nature: 'indicatif' }]]),
  ];
  const r = C.Quantieme.resumeEcheances(p, AUJ);
  assert.equal(r.v, 1);
  assert.equal(r.quand, AUJ.toISOString());
  assert.equal(r.echeances.length, 60);
  assert.deepEqual({ ...r.echeances[0] }, { date: '2025-06-20', libelle: 'an dernier', nature: 'imperatif', dossier: '', procedure: 'Q' });
  assert.deepEqual({ ...r.echeances[1] }, { date: '2026-06-04', libelle: 'estimée', nature: 'indicatif', dossier: '', procedure: 'Q' });
  const dates = Array.from(r.echeances, (l) => l.date);
  assert.deepEqual(dates, [...dates].sort());
  // Deux lignes de « Q », puis 58 des 70 (J − 21 à J − 78) : les plus proches d'abord.
  assert.equal(dates[2], '2026-06-22');
  assert.equal(dates[59], '2026-08-18');
  assert.equal(r.echeances.some((l) => l.libelle === '+91' || l.libelle === 'fait'), false);
  assert.equal(C.Quantieme.resumeEcheances([affaire('Loin', 'P', 'J', [['+90', 90]])], AUJ).echeances.length, 1);
});

test('rappels et notification du jour', () => {
  const p = [
    affaire('A', 'P', 'J', [['r1', -2], ['p7', 7], ['p8', 8]]),
    affaire('', 'P', 'J', [['p0', 0], ['r2', -30]]),
  ];
  const r = C.Quantieme.echeancesARappeler(p, AUJ);
  assert.deepEqual(Array.from(r.retard, (x) => x.etape.libelle), ['r1', 'r2']);
  assert.deepEqual(Array.from(r.proche, (x) => [x.etape.libelle, x.jours, x.dossier]), [['p0', 0, 'Sans référence'], ['p7', 7, 'A']]);
  const base = { permise: true, rappelsSuite: null, dernierJour: '', rappels: r, maintenant: AUJ };
  assert.deepEqual({ ...C.Quantieme.notificationDuJour(base) }, { titre: 'Dodevozez — échéances', corps: '2 en retard. 2 dans les 7 jours.' });
  const refus = [
    [{ permise: false }, 'pas de permission'],
    [{ rappelsSuite: '1' }, 'les rappels de la suite couvrent Dodevozez'],
    [{ dernierJour: '2026-06-01' }, 'déjà envoyée aujourd’hui'],
    [{ rappels: { retard: [], proche: [] } }, 'rien à rappeler'],
  ];
  for (const [reglage, pourquoi] of refus) assert.equal(C.Quantieme.notificationDuJour({ ...base, ...reglage }), null, pourquoi);
  assert.equal(C.Quantieme.notificationDuJour({ ...base, dernierJour: '2026-05-31' }).corps, '2 en retard. 2 dans les 7 jours.');
  assert.equal(C.Quantieme.notificationDuJour({ ...base, rappels: { retard: [], proche: r.proche } }).corps, '2 dans les 7 jours.');
});

test('agenda mémorisé : relu avant la première écriture d’une visite qui ne l’avait pas relu', () => {
  const stocke = JSON.stringify({ v: 1, quand: '2026-05-30T08:00:00.000Z', dossiers: [etat('ipayer', 'A'), etat('ipayer', 'B'), etat('inconnue')] });
  const page = () => {
    const P = charger(FICHIERS, { stockage: { quantieme_agenda: stocke } });
    P.Quantieme.app.memoAgenda = true;
    return P;
  };

  // Visite par un lien partagé, un dossier ajouté : l'agenda stocké rejoint la liste avant
  // l'écriture ; ni les anciens dossiers ni le nouveau ne se perdent.
  const lien = page();
  lien.Quantieme.deposerDans(lien.Quantieme.app.portefeuille, etat('ipayer', 'Lien'));
  assert.equal(lien.Quantieme.memoriserAgenda(AUJ), true);
  assert.deepEqual(JSON.parse(lien.localStorage.getItem('quantieme_agenda')).dossiers.map((d) => d.dossier), ['Lien', 'A', 'B']);
  assert.equal(lien.Quantieme.app.portefeuille.length, 3);
  // Une seconde écriture ne relit pas une seconde fois.
  assert.equal(lien.Quantieme.memoriserAgenda(AUJ), true);
  assert.equal(JSON.parse(lien.localStorage.getItem('quantieme_agenda')).dossiers.length, 3);

  // Visite ordinaire : relu (l'état inconnu est sauté), puis réécrit avec le résumé.
  const ordinaire = page();
  assert.equal(ordinaire.Quantieme.restaurerAgenda(), 2);
  ordinaire.Quantieme.deposerDans(ordinaire.Quantieme.app.portefeuille, etat('ipayer', 'C'));
  assert.equal(ordinaire.Quantieme.memoriserAgenda(AUJ), true);
  const ecrit = JSON.parse(ordinaire.localStorage.getItem('quantieme_agenda'));
  assert.deepEqual(ecrit.dossiers.map((d) => d.dossier), ['A', 'B', 'C']);
  assert.equal(ecrit.quand, AUJ.toISOString());
  assert.equal(JSON.parse(ordinaire.localStorage.getItem('quantieme_echeances')).v, 1);

  // Mémorisation cochée pendant une visite par lien : l'agenda stocké rejoint d'abord la liste.
  const coche = page();
  coche.Quantieme.app.memoAgenda = false;
  coche.Quantieme.deposerDans(coche.Quantieme.app.portefeuille, etat('ipayer', 'Lien'));
  assert.equal(coche.Quantieme.activerMemoAgenda(AUJ), 2);
  assert.deepEqual(JSON.parse(coche.localStorage.getItem('quantieme_agenda')).dossiers.map((d) => d.dossier), ['Lien', 'A', 'B']);
  coche.Quantieme.desactiverMemoAgenda();
  assert.equal(coche.localStorage.getItem('quantieme_agenda'), null);
  assert.equal(coche.localStorage.getItem('quantieme_echeances'), null);

  // Mémorisation éteinte : rien n'est relu ; un texte illisible ne relit rien.
  const eteinte = page();
  eteinte.Quantieme.app.memoAgenda = false;
  assert.equal(eteinte.Quantieme.restaurerAgenda(), 0);
  const illisible = charger(FICHIERS, { stockage: { quantieme_agenda: '{pas du json' } });
  illisible.Quantieme.app.memoAgenda = true;
  assert.equal(illisible.Quantieme.restaurerAgenda(), 0);
  assert.deepEqual(C.Quantieme.etatsMemorises('{"v":1}'), null);
});

test('fichier de l’agenda', () => {
  const p = [];
  C.Quantieme.deposerDans(p, etat('ipayer', 'A'));
  C.Quantieme.deposerDans(p, etat('ipayer', 'B'));
  assert.deepEqual(JSON.parse(JSON.stringify(C.Quantieme.fichierAgenda(p))), { v: 1, type: 'agenda', dossiers: [etat('ipayer', 'A'), etat('ipayer', 'B')] });
  assert.equal(C.Quantieme.nomFichierAgenda(AUJ), 'agenda-2026-06-01.json');
});
