// Le moteur d'échéances de Dodevozez, chargé tel qu'il est livré, sur les procédures données en
// entier par la table et sur quelques lignes d'essai. À lancer avec TZ=Europe/Paris.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('vm');
const { charger } = require('./charger.js');

const C = charger(['pages/quantieme-referentiel.js', 'pages/quantieme/calendrier.js', 'pages/quantieme/moteur.js']);
const table = (id) => vm.runInContext('procedureParId(' + JSON.stringify(id) + ')', C);
const { cle } = C.Quantieme;

function d(texte) {
  const [j, h] = texte.split(' ');
  const [a, m, q] = j.split('-').map(Number);
  const [hh, mi] = h ? h.split(':').map(Number) : [9, 0];
  return new Date(a, m - 1, q, hh, mi);
}
const jourHeure = (x) => `${cle(x)} ${String(x.getHours()).padStart(2, '0')}:${String(x.getMinutes()).padStart(2, '0')}`;

// Calcule une procédure de la table (ou une procédure d'essai) ; rend { id: 'AAAA-MM-JJ' } pour le
// résultat, la copie de travail et la liste brute.
function calculer(source, depart, options, retouche) {
  const p = C.Quantieme.copieProcedure(typeof source === 'string' ? table(source) : source);
  if (retouche) retouche(p);
  const liste = [...C.Quantieme.calculerEcheances(p, d(depart), options)];  // tableau de ce contexte-ci
  const dates = Object.fromEntries(liste.map((e) => [e.etape.id, cle(e.date)]));
  return { p, liste, dates, etape: (id) => p.etapes.find((e) => e.id === id), etapes: [...p.etapes] };
}
const phrases = (r, id) => C.Quantieme.suiteCalcul(r.liste.find((x) => x.etape.id === id), r.p).join(', ');

// Une procédure d'essai d'une seule étape.
function uneEtape(champs) {
  return {
    id: 'essai', nom: 'Essai', juridiction: 'Tribunal judiciaire', matiere: 'Procédure civile',
    declencheur: "Date de l'acte",
    etapes: [{ id: 'e', libelle: 'Étape', texte: '—', nature: 'imperatif', ...champs }],
  };
}

test('règles de calcul sur une étape : régime, franc, distance, report', () => {
  const cas = [ // champs de l'étape, départ, contexte, attendu, pourquoi
    [{ delai: 1, unite: 'jours' }, '2026-04-02', {}, '2026-04-03', 'métropole'],
    [{ delai: 1, unite: 'jours' }, '2026-04-02', { alsace: true }, '2026-04-07', 'Vendredi saint, week-end, lundi de Pâques'],
    [{ delai: 1, unite: 'jours' }, '2026-04-02', {}, '2026-04-03', 'métropole à nouveau après le calcul alsacien'],
    [{ delai: 15, unite: 'jours', franc: true }, '2026-11-04', {}, '2026-11-20', 'délai franc'],
    [{ delai: 1, unite: 'mois', distance: true }, '2026-03-10', { distanceMois: 2 }, '2026-06-10', 'distance de deux mois'],
    [{ delai: 1, unite: 'mois', distance: true }, '2026-03-10', { distanceMois: 0 }, '2026-04-10', 'sans distance'],
    [{ delai: 1, unite: 'mois' }, '2026-03-10', { distanceMois: 2 }, '2026-04-10', "étape non marquée distance"],
    [{ delai: 1, unite: 'jours', reporteOuvrable: false }, '2027-04-30', {}, '2027-05-01', 'jamais reporté'],
    [{ delai: 0, unite: 'jours' }, '2026-11-01', {}, '2026-11-01', 'délai nul : pas de report'],
    // 6 mois avant le 31 août 2027 : le dimanche 28 février, où rien ne se signifie (art. 664 CPC).
    [{ delai: -6, unite: 'mois' }, '2027-08-31', {}, '2027-02-27', 'délai négatif : jamais reporté, avancé au samedi'],
    [{ delai: -6, unite: 'mois', distance: true, franc: true }, '2027-08-31', { distanceMois: 1 }, '2027-02-27', 'négatif : ni distance ni jour franc'],
    [{ delai: 3, unite: 'parsecs', franc: true }, '2026-06-12', {}, '2026-06-15', 'unité inconnue : rien ajouté, franc et report quand même'],
    // « Au moins N jours avant » : les N jours sont entiers entre l'acte et l'événement.
    [{ delai: -21, unite: 'jours', franc: true }, '2026-10-31', {}, '2026-10-09', 'négatif franc : un jour de plus en arrière'],
    [{ delai: -2, unite: 'semaines', franc: true }, '2026-10-31', {}, '2026-10-16', 'semaines à rebours, franc'],
    [{ delai: -21, unite: 'jours' }, '2026-10-31', {}, '2026-10-10', 'négatif sans franc : le jour même N jours avant'],
    [{ delai: '3', unite: 'jours' }, '2026-06-08', {}, '2026-06-11', 'délai écrit en texte (dossier modifié)'],
    [{ delai: 'trois', unite: 'jours' }, '2026-06-08', {}, '2026-06-08', "délai qui n'est pas un nombre : 0"],
  ];
  for (const [champs, depart, options, attendu, pourquoi] of cas) {
    assert.equal(calculer(uneEtape(champs), depart, options).dates.e, attendu, pourquoi);
  }
});

test('premier jour permis après un délai non reporté : compté depuis son dernier jour reporté', () => {
  const procedure = (plancher) => ({
    id: 'essai', nom: 'Essai', juridiction: 'Tribunal judiciaire', matiere: 'Procédure civile', declencheur: "Date de l'acte",
    etapes: [
      { id: 'fond', libelle: 'Délai de fond', delai: 1, unite: 'mois', texte: '—', nature: 'imperatif', reporteOuvrable: false },
      { id: 'apres', libelle: 'Action', delai: 1, unite: 'jours', depuis: 'fond', texte: '—', nature: 'indicatif', plancher },
    ],
  });
  // Le mois finit le dimanche 1er novembre 2026 (Toussaint) ; reporté, le lundi 2.
  const premier = calculer(procedure(true), '2026-10-01');
  assert.deepEqual({ ...premier.dates }, { fond: '2026-11-01', apres: '2026-11-03' });
  assert.equal(cle(premier.etape('apres')._baseNonReportee), '2026-11-01');
  // Une échéance ordinaire qui suit le même délai en part tel qu'il tombe.
  const limite = calculer(procedure(false), '2026-10-01');
  assert.deepEqual({ ...limite.dates }, { fond: '2026-11-01', apres: '2026-11-02' });
  assert.equal(limite.etape('apres')._baseNonReportee, null);
  // Un délai qui finit un jour ouvré ne change rien.
  assert.equal(calculer(procedure(true), '2026-09-02').dates.apres, '2026-10-03');
});

test('art. 641 al. 3 CPC : les mois de distance se comptent avant les jours', () => {
  const cas = [ // départ, délai, unité, mois de distance, attendu
    ['2027-04-16', 15, 'jours', 1, '2027-05-31'],
    ['2027-06-16', 15, 'jours', 2, '2027-08-31'],
    ['2028-01-17', 2, 'semaines', 1, '2028-03-02'],  // l'ordre inverse donnerait le 29 février
    ['2026-12-31', 1, 'mois', 2, '2027-03-31'],
  ];
  for (const [depart, delai, unite, mois, attendu] of cas) {
    const r = calculer(uneEtape({ delai, unite, distance: true }), depart, { distanceMois: mois });
    assert.equal(r.dates.e, attendu, `${depart} + ${delai} ${unite} + ${mois} mois`);
    assert.equal(r.etape('e')._majore, true);
  }
  const franc = calculer(uneEtape({ delai: 15, unite: 'jours', distance: true, franc: true }), '2027-04-16', { distanceMois: 1 });
  assert.equal(franc.dates.e, '2027-06-01', 'le jour franc vient après les mois et les jours');
});

test('art. 642 al. 2 CPC et R.1231-1 C. trav. : le dernier jour d’un délai « après expiration » est reporté, l’acte possible le lendemain', () => {
  const cas = [ // champs, départ, attendu, reporté, pourquoi
    [{ delai: 5, unite: 'joursOuvrables' }, '2026-10-26', '2026-11-03', true, 'fin samedi 31 oct., reportée au lundi 2 nov. (dimanche et Toussaint)'],
    [{ delai: 5, unite: 'joursOuvrables' }, '2013-12-16', '2013-12-24', true, 'Cass. soc. 10 juillet 2019, n° 18-11.528'],
    [{ delai: 5, unite: 'joursOuvrables' }, '2026-10-23', '2026-10-30', false, 'fin jeudi : le lendemain ouvrable'],
    [{ delai: 5, unite: 'joursOuvrables' }, '2026-10-24', '2026-10-31', false, 'fin vendredi : le samedi est ouvrable, sans report'],
    [{ delai: 5, unite: 'joursOuvres' }, '2026-10-26', '2026-11-03', false, 'jours ouvrés : le jour ouvré qui suit'],
    [{ delai: 15, unite: 'jours' }, '2026-10-24', '2026-11-10', true, 'fin dimanche 8 nov., reportée au lundi 9'],
    [{ delai: 15, unite: 'jours' }, '2026-10-26', '2026-11-11', false, 'le lendemain est férié : il reste, jamais reporté'],
    [{ delai: 3, unite: 'mois' }, '2026-10-26', '2027-01-27', false, 'trois mois, un mardi'],
    [{ delai: 3, unite: 'mois' }, '2026-10-31', '2027-02-02', true, 'fin dimanche 31 janv., reportée au lundi 1er févr.'],
    [{ delai: 3, unite: 'mois', reporteOuvrable: false }, '2026-10-31', '2027-02-01', false, 'report refusé par l’utilisateur'],
    [{ delai: 0, unite: 'jours' }, '2026-10-31', '2026-10-31', false, 'délai nul : ni lendemain ni report'],
  ];
  for (const [champs, depart, attendu, reporte, pourquoi] of cas) {
    const r = calculer(uneEtape({ ...champs, apresExpiration: true, plancher: true }), depart, {});
    assert.equal(r.dates.e, attendu, pourquoi);
    assert.equal(r.etape('e')._reporte, reporte, `${pourquoi} (drapeau)`);
  }
});

test('licenciement-proc : entretien et notification, délais reportés (art. R.1231-1 C. trav.)', () => {
  const r = calculer('licenciement-proc', '2026-10-26', { reponses: { motif: 'faute' } });
  assert.deepEqual({ ...r.dates }, {
    entretien: '2026-11-03', 'notif-lic': '2026-11-06', 'notif-disc': '2026-12-03', 'presc-lic': '2027-11-06',
  });
  assert.deepEqual(r.liste.map((e) => e.etape.id), ['entretien', 'notif-lic', 'notif-disc', 'presc-lic']);
  assert.equal(cle(r.etape('entretien')._avantReport), '2026-10-31');
  assert.equal(phrases(r, 'entretien'),
    "5 jours ouvrables à compter de « date de présentation de la convocation à l'entretien préalable », " +
    'possible le jour ouvrable qui suit le dernier jour du délai, le délai finissait le sam. 31 oct. 2026, ' +
    'un samedi : reporté au premier jour ouvrable (art. 642 CPC)');
  assert.equal(phrases(r, 'notif-lic'),
    '2 jours ouvrables à compter de « Entretien préalable — date la plus proche possible », ' +
    'possible le jour ouvrable qui suit le dernier jour du délai');
  assert.equal(C.Quantieme.limiteEtape(r.etape('entretien')), false, 'plancher');
  assert.equal(C.Quantieme.limiteEtape(r.etape('notif-disc')), true);

  assert.equal(calculer('licenciement-proc', '2026-10-23').dates.entretien, '2026-10-30');
  assert.equal(calculer('licenciement-proc', '2026-10-24').dates.entretien, '2026-10-31');
  const sansFaute = calculer('licenciement-proc', '2026-10-26', { reponses: { motif: 'non-faute' } });
  assert.equal('notif-disc' in sansFaute.dates, false);
  assert.equal(sansFaute.etape('notif-disc')._ecartee, true);
  const sansReponse = calculer('licenciement-proc', '2026-10-26');
  assert.equal(sansReponse.dates['notif-disc'], '2026-12-03', 'sans réponse, le cas reste dans le résultat');
  assert.equal(C.Quantieme.etapeEnAttente(sansReponse.etape('notif-disc'), 0, sansReponse.p, {}), true);
  assert.equal(C.Quantieme.etapeEnAttente(sansReponse.etape('entretien'), 0, sansReponse.p, {}), false);
});

test('appel-sign : report du 1er mai, force de chose jugée le lendemain, ordre des mêmes dates, date réelle saisie', () => {
  const r = calculer('appel-sign', '2026-04-01');
  assert.deepEqual(r.liste.map((e) => [e.etape.id, cle(e.date)]), [
    ['da', '2026-05-04'], ['exec', '2026-05-05'], ['art908', '2026-08-04'],
  ]);
  // Deux étapes du même jour gardent l'ordre de la table.
  const arbitrage = calculer('arb-interne', '2026-04-01');
  const memeJour = arbitrage.liste.filter((e) => e.etape.id === 'prorogation' || e.etape.id === 'sentence');
  assert.deepEqual(memeJour.map((e) => e.etape.id), ['prorogation', 'sentence']);
  assert.equal(cle(memeJour[0].date), cle(memeJour[1].date));
  assert.equal(cle(r.etape('da')._avantReport), '2026-05-01');
  assert.equal(r.etape('art908')._depuis, 'da');
  assert.equal(phrases(r, 'da'), '1 mois à compter de « date de signification du jugement », le délai finissait ' +
    'le ven. 01 mai 2026, un jour férié : reporté au premier jour ouvrable (art. 642 CPC)');

  const fixee = calculer('appel-sign', '2026-04-01', {}, (p) => { p.etapes[0].dateFixee = '2026-05-03'; });
  assert.equal(jourHeure(fixee.etape('da')._date), '2026-05-03 09:00', "un dimanche, à l'heure du départ, jamais reporté");
  assert.equal(fixee.etape('da')._reporte, false);
  assert.equal(fixee.etape('da')._depuis, '');
  assert.equal(fixee.dates.art908, '2026-08-03');
  assert.equal(phrases(fixee, 'da'), 'date réelle saisie, sans calcul');
});

test('opposition-defaut, ipayer, appel-da : distance et report', () => {
  const loin = calculer('opposition-defaut', '2026-12-31', { distanceMois: 2 });
  assert.equal(loin.dates['opposition-1m'], '2027-03-31');
  assert.equal(loin.etape('opposition-1m')._majore, true);
  assert.equal(loin.etape('opposition-1m')._reporte, false, 'le dimanche 31 janvier intermédiaire ne compte pas');
  assert.equal(phrases(loin, 'opposition-1m'), '1 mois à compter de « date de notification du jugement par défaut », majoré du délai de distance');
  const pres = calculer('opposition-defaut', '2026-12-31');
  assert.equal(pres.dates['opposition-1m'], '2027-02-01');
  assert.match(phrases(pres, 'opposition-1m'), /le délai finissait le dim\. 31 janv\. 2027, un dimanche : reporté/);

  assert.deepEqual({ ...calculer('ipayer', '2026-04-14').dates }, { opp: '2026-05-15', exe: '2026-06-15' });

  const da = calculer('appel-da', '2026-10-31', { reponses: { cote: 'appelant' } });
  assert.deepEqual({ ...da.dates }, {
    'avis-greffe': '2026-11-30', 'sign-da': '2026-12-30', c908: '2027-02-01', c909: '2027-05-03',
    c910: '2027-08-03', ord: '2028-05-02',
  });
  const limites = Object.fromEntries(da.etapes.map((e) => [e.id, C.Quantieme.limiteEtape(e)]));
  assert.deepEqual({ ...limites }, {
    'avis-greffe': false, 'sign-da': true, c908: true, c909: false, c910: true, ord: false,
  });
  assert.equal(da.etape('c909')._autre, true);
  const daLoin = calculer('appel-da', '2026-10-31', { distanceMois: 2 });
  assert.equal(daLoin.dates.c908, '2027-03-31');
  assert.equal(daLoin.dates['sign-da'], '2027-03-01');
  assert.equal(daLoin.etape('avis-greffe')._majore, false);
});

test('refere-lib : heures écoulées, sans report ; seules les étapes en heures montrent une heure (art. 642 al. 1 CPC)', () => {
  const r = calculer('refere-lib', '2026-06-19 14:00');
  assert.equal(jourHeure(r.etape('ord')._date), '2026-06-21 14:00');
  assert.equal(r.etape('ord')._reporte, false, 'un dimanche, mais compté en heures');
  assert.equal(jourHeure(r.etape('appel')._date), '2026-07-07 14:00');
  assert.equal(phrases(r, 'appel'), '15 jours à compter de « Ordonnance du juge des référés », délai franc');
  const longue = (id) => C.Quantieme.dateLongue(r.etape(id)._date, C.Quantieme.heureVisible(r.p, r.etape(id)));
  assert.equal(longue('ord'), 'Dimanche 21 juin 2026 à 14 h 00');
  assert.equal(longue('appel'), 'Mardi 7 juillet 2026', 'un délai en jours finit à minuit : pas d’heure');
  r.etape('ord').dateFixee = '2026-06-22';
  assert.equal(C.Quantieme.heureVisible(r.p, r.etape('ord')), false, 'une date saisie n’a pas d’heure');

  const ete = calculer('refere-lib', '2026-03-28 10:00');
  assert.equal(jourHeure(ete.etape('ord')._date), '2026-03-30 11:00', "passage à l'heure d'été");
  assert.equal(jourHeure(ete.etape('appel')._date), '2026-04-15 11:00');
  const hiver = calculer(uneEtape({ delai: 48, unite: 'heures' }), '2026-10-23 10:00');
  assert.equal(jourHeure(hiver.etape('e')._date), '2026-10-25 09:00', "retour à l'heure d'hiver, un dimanche, sans report");
  assert.equal(C.Quantieme.heureVisible(hiver.p, hiver.etape('e')), false, 'procédure sans champ d’heure');
});

test('bail-com-conge, succession-option, conso : négatif, chaînes, acte interruptif', () => {
  // Le 28 février 2027, dernier jour utile, est un dimanche : un acte extrajudiciaire ne s'y signifie
  // pas (art. 664 CPC), le congé part au plus tard le samedi 27.
  assert.deepEqual({ ...calculer('bail-com-conge', '2027-08-31').dates },
    { 'conge-com': '2027-02-27', echeance: '2027-08-31', 'presc-bail': '2029-08-31' });
  assert.deepEqual({ ...calculer('succession-option', '2026-09-30').dates }, {
    // Délais de fond des art. 771 et 772 C. civ. : le samedi 30 janvier 2027 n'est pas reporté.
    'reflexion-succession': '2027-01-30', 'sommation-succession': '2027-03-30', 'prescription-option': '2036-09-30',
  });
  assert.deepEqual({ ...calculer('conso', '2026-12-19').dates },
    { retract14: '2027-01-04', conformite: '2028-12-19', vices: '2028-12-19' });
  const interrompu = calculer('conso', '2026-12-19', {}, (p) => { p.etapes[1].interrompu = '2027-03-10'; });
  // Une garantie légale n'est pas un délai de procédure : le samedi 10 mars 2029 reste le dernier jour.
  assert.equal(interrompu.dates.conformite, '2029-03-10');
  assert.equal(interrompu.etape('conformite')._interrompu, true);
  assert.equal(interrompu.etape('conformite')._reporte, false);
  assert.equal(phrases(interrompu, 'conformite'), "2 ans à compter de l'acte interruptif du mer. 10 mars 2027");
  const conge = calculer('bail-conge', '2027-08-31', { reponses: { cote: 'locataire' } });
  assert.deepEqual({ ...conge.dates }, { conge: '2027-02-27', loc: '2027-05-31', terme: '2027-08-31' });
  assert.equal(phrases(conge, 'conge'), '6 mois avant « date d\'échéance du bail », le dernier jour utile, ' +
    "le dim. 28 févr. 2027, est un dimanche : aucun acte n'y est signifié sans permission du juge (art. 664 CPC), " +
    'avancé au jour qui précède');
  assert.equal(C.Quantieme.limiteEtape(conge.etape('conge')), false, "le congé du bailleur est l'affaire de l'autre côté");
});

test('pse : cas écartés, base substituée, étapes en attente', () => {
  const r = calculer('pse', '2026-01-05', { reponses: { seuil: '250', voie: 'accord' } });
  assert.deepEqual(r.liste.map((e) => [e.etape.id, cle(e.date)]), [
    // Les licenciements se notifient à l'expiration du délai de validation, le lendemain (art. L.1233-39) ;
    // le recours devant le tribunal administratif est un délai franc (20 juillet + 1 jour).
    ['consult-pse-4m', '2026-05-05'], ['transmission-pse', '2026-05-05'], ['validation-accord', '2026-05-20'],
    ['notification-licenciements', '2026-05-21'], ['recours-pse', '2026-07-21'], ['ta-pse', '2026-10-21'],
  ]);
  assert.equal(r.etape('transmission-pse')._depuis, 'consult-pse-4m');
  assert.equal(r.etape('notification-licenciements')._depuis, 'validation-accord');
  assert.equal(C.Quantieme.limiteEtape(r.etape('validation-accord')), false, "délai d'une autorité");
  assert.equal(C.Quantieme.limiteEtape(r.etape('notification-licenciements')), false, 'plancher');

  const sans = calculer('pse', '2026-01-05');
  for (const id of ['consult-pse-2m', 'consult-pse-3m', 'consult-pse-4m']) assert.ok(id in sans.dates, id);
  assert.deepEqual(sans.etapes.filter((e) => C.Quantieme.etapeEnAttente(e, 0, sans.p, {})).length, 9);

  const seuil = calculer('pse', '2026-01-05', { reponses: { seuil: '250' } });
  const attente = seuil.etapes.filter((e) => !e._ecartee && C.Quantieme.etapeEnAttente(e, 0, seuil.p, { seuil: '250' }));
  assert.deepEqual(attente.map((e) => e.id), ['validation-accord', 'homologation-document',
    'notification-licenciements', 'recours-pse', 'ta-pse']);
  assert.equal(seuil.dates['transmission-pse'], '2026-05-05');
});

test('prudhommes : audiences estimées et appel en repère, avec ou sans distance', () => {
  const r = calculer('prudhommes', '2026-01-15');
  assert.deepEqual({ ...r.dates }, { bco: '2026-04-15', bj: '2027-01-15', appel: '2027-02-15' });
  assert.equal(C.Quantieme.limiteEtape(r.etape('appel')), false);
  assert.equal(calculer('prudhommes', '2026-01-15', { distanceMois: 1 }).dates.appel, '2027-03-15');
});

test('questions : réponses vides, inconnues ou hostiles', () => {
  const r = calculer('appel-da', '2026-10-31', { reponses: { cote: '' } });
  assert.equal(r.etape('c909')._autre, false, 'une réponse vide vaut sans réponse');
  const hostile = JSON.parse('{"__proto__": {"cote": "intime"}, "toString": "x"}');
  const h = calculer('appel-da', '2026-10-31', { reponses: hostile });
  assert.equal(h.etape('c909')._autre, false);
  assert.equal(h.liste.length, 6);
  const p = uneEtape({ delai: 1, unite: 'jours', si: 'sans-deux-points' });
  assert.equal(calculer(p, '2026-06-08', { reponses: { 'sans-deux-points': 'x' } }).dates.e, '2026-06-09');
});

test('bases : étape plus loin ou absente, recalcul identique, étapes masquées', () => {
  const p = {
    ...uneEtape({}),
    etapes: [
      { id: 'a', libelle: 'A', delai: 2, unite: 'jours', depuis: 'b', texte: '—', nature: 'imperatif' },
      { id: 'b', libelle: 'B', delai: 10, unite: 'jours', texte: '—', nature: 'imperatif' },
      { id: 'c', libelle: 'C', delai: 1, unite: 'jours', depuis: 'inconnue', texte: '—', nature: 'imperatif' },
      { id: 'm', libelle: 'M', delai: 1, unite: 'jours', depuis: 'b', texte: '—', nature: 'imperatif' },
    ],
  };
  const copie = C.Quantieme.copieProcedure(p);
  copie.etapes[3].visible = false;
  const premier = [...C.Quantieme.calculerEcheances(copie, d('2026-06-08'), {})].map((e) => [e.etape.id, cle(e.date)]);
  const second = [...C.Quantieme.calculerEcheances(copie, d('2026-06-08'), {})].map((e) => [e.etape.id, cle(e.date)]);
  assert.deepEqual(premier, [['c', '2026-06-09'], ['a', '2026-06-10'], ['b', '2026-06-18']]);
  assert.deepEqual(second, premier, 'le calcul précédent ne sert jamais de base');
  assert.equal(cle(copie.etapes[3]._date), '2026-06-19', 'masquée : calculée, jamais rendue');
  assert.equal(copie.etapes[2]._depuis, 'inconnue');
});

test('entrées venues de l’extérieur : bornées, jamais de gel ni de date invalide', () => {
  const t0 = process.hrtime.bigint();
  const r = calculer(uneEtape({ delai: 99999999, unite: 'joursOuvres', franc: true }), '2026-06-08', {});
  assert.ok(Number(process.hrtime.bigint() - t0) < 2e9);
  assert.ok(/^21\d\d-/.test(r.dates.e), r.dates.e);
  const enorme = calculer(uneEtape({ delai: 1e308, unite: 'jours' }), '2026-06-08', { distanceMois: 1e9 });
  assert.ok(!Number.isNaN(enorme.etape('e')._date.getTime()));
  const p = C.Quantieme.copieProcedure(table('appel-sign'));
  assert.deepEqual([...C.Quantieme.calculerEcheances(p, new Date(NaN), {})], []);
  assert.equal(p.etapes[0]._date, null);
  assert.deepEqual([...C.Quantieme.calculerEcheances(p, 'lundi', {})], []);
  const garbage = calculer('appel-sign', '2026-04-01', {}, (q) => { q.etapes[0].dateFixee = '2026-02-31'; q.etapes[0].interrompu = 'x'; });
  assert.equal(garbage.dates.da, '2026-05-04', 'une date saisie illisible est ignorée');
});

test('copie de travail, contexte et chargement', () => {
  const source = table('appel-da');
  const p = C.Quantieme.copieProcedure(source);
  p.etapes[0].libelle = 'changé';
  p.etapes[0].pieces.push('x');
  p.questions[0].options[0].libelle = 'changé';
  assert.notEqual(source.etapes[0].libelle, 'changé');
  assert.notEqual(source.questions[0].options[0].libelle, 'changé');
  assert.deepEqual(source.etapes[0].pieces || [], (table('appel-da').etapes[0].pieces || []));
  const e = p.etapes[2];
  assert.deepEqual([e.depuis, e.si, e.charge, e.interrompu, e.dateFixee, e.visible, e.exporte, e.fait, e.reporteOuvrable, e.franc],
    ['', '', '', '', '', true, true, false, true, false]);
  assert.equal(p.lieu, '');
  assert.equal(p.avecHeure, false);

  const ctx = C.Quantieme.optionsCalcul({ alsace: 1, distance: 2, reponses: { cote: 'intime' } });
  assert.deepEqual({ ...ctx, reponses: { ...ctx.reponses } }, { alsace: true, distanceMois: 2, reponses: { cote: 'intime' } });
  assert.deepEqual({ ...C.Quantieme.optionsCalcul({ distance: 7 }), reponses: {} }, { alsace: false, distanceMois: 0, reponses: {} });

  const app = { procedure: null, reponses: { cote: 'appelant' }, vue: { etapeOuverte: 'c908', ouverte: 'c909', heroPlus: true } };
  const chargee = C.Quantieme.chargerProcedure(source, app);
  assert.equal(app.procedure, chargee);
  assert.deepEqual({ ...app.reponses }, {});
  assert.deepEqual({ ...app.vue }, { etapeOuverte: null, ouverte: null, heroPlus: false });

  // Sur la page : l'état et l'historique d'annulation sont ceux de la page.
  const page = charger(['pages/quantieme-referentiel.js', 'pages/quantieme/calendrier.js', 'pages/quantieme/moteur.js'], {
    globals: {
      Quantieme: {
        app: { reponses: { motif: 'faute' }, vue: {}, distance: 1, alsace: true },
        historique: { pile: [{ empreinte: '{}', libelle: 'x' }], position: 0, gele: false },
      },
    },
  });
  page.Quantieme.chargerProcedure(vm.runInContext("procedureParId('licenciement-proc')", page));
  assert.equal(page.Quantieme.app.procedure.id, 'licenciement-proc');
  assert.equal(page.Quantieme.historique.pile.length, 0);
  assert.equal(page.Quantieme.historique.position, -1);
  assert.deepEqual({ ...page.Quantieme.optionsCalcul(), reponses: null }, { alsace: true, distanceMois: 1, reponses: null });
});

test('art. 642 al. 2 CPC : les autres étapes « après expiration » et en heures de la table', () => {
  const cas = [ // procédure, départ, étape, attendu (jour et heure), pourquoi
    ['licenciement-eco', '2026-10-26', 'entretien-eco', '2026-11-03 09:00', 'comme licenciement-proc'],
    ['licenciement-eco', '2026-10-26', 'notif-eco', '2026-11-13 09:00', '7 jours ouvrables, 11 novembre sauté'],
    ['licenciement-eco', '2026-10-23', 'notif-eco', '2026-11-10 09:00', 'fin samedi 7 nov., reportée au lundi 9'],
    ['dcm', '2026-10-24', 'reflex', '2026-11-10 09:00', 'fin dimanche 8 nov., reportée au lundi 9'],
    ['divorce-consentement', '2026-10-26', 'reflexion-15j', '2026-11-11 09:00', 'le lendemain férié reste'],
    ['plainte-constitution-pc', '2026-10-26', 'delai-3-mois-pc', '2027-01-27 09:00', 'trois mois, un mardi'],
    ['plainte-constitution-pc', '2026-10-31', 'delai-3-mois-pc', '2027-02-02 09:00', 'fin dimanche 31 janv.'],
    ['oqtf-retention', '2026-10-23 10:00', 'recours-ret-48h', '2026-10-25 09:00', "retour à l'heure d'hiver, dimanche sans report"],
    ['oqtf-retention', '2026-10-23 10:00', 'jugement-ret-96h', '2026-10-29 09:00', '96 heures après le recours'],
  ];
  for (const [id, depart, etape, attendu, pourquoi] of cas) {
    assert.equal(jourHeure(calculer(id, depart).etape(etape)._date), attendu, `${id}/${etape} : ${pourquoi}`);
  }
});
