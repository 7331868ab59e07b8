// Dates de la table établies à la main depuis l'article de chaque étape : acte permis après un délai,
// mois de distance, délais francs administratifs, mois comptés à rebours, silence d'une autorité,
// articles en vigueur, notes, premier jour permis, délais de fond. À lancer avec TZ=Europe/Paris.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('vm');
const { charger } = require('./charger.js');

const C = charger(['pages/quantieme-referentiel.js', 'pages/quantieme/calendrier.js', 'pages/quantieme/moteur.js']);
const table = (id) => vm.runInContext(`procedureParId(${JSON.stringify(id)})`, C);

function calculer(id, depart, options = {}, retouche) {
  const [a, m, j] = depart.split('-').map(Number);
  const p = C.Quantieme.copieProcedure(table(id));
  if (retouche) retouche(p);
  const liste = [...C.Quantieme.calculerEcheances(p, new Date(a, m - 1, j, 9, 0), options)];
  return { p, liste, etape: (sid) => p.etapes.find((e) => e.id === sid) };
}

const CAS = [ // procédure, départ, contexte, étape, attendu, base citée par l'étape, calcul à la main
  // Un acte permis seulement une fois le délai écoulé : le lendemain du dernier jour (reporté).
  ['credit-immo', '2026-12-01', {}, 'reflexion-immo', '2026-12-12', 'L.313-34',
    'offre reçue mar. 1er déc. 2026 : dixième jour ven. 11, acceptation au plus tôt sam. 12'],
  ['saisie-vente', '2026-12-04', {}, 'comm-8j', '2026-12-15', 'R.221-10',
    'commandement ven. 4 déc. 2026 : huitième jour sam. 12, reporté au lun. 14, saisie le mar. 15'],
  ['expulsion', '2026-02-03', {}, 'comm2', '2026-04-04', 'L.412-1',
    'commandement mar. 3 févr. 2026 : deux mois au ven. 3 avr., expulsion possible le sam. 4'],
  ['expulsion', '2026-02-03', { alsace: true }, 'comm2', '2026-04-08', 'L.412-1',
    'en Alsace-Moselle le 3 avril 2026 est Vendredi saint : fin reportée au mar. 7, expulsion le mer. 8'],
  ['credit-conso', '2026-12-07', {}, 'deblocage', '2026-12-15', 'L.312-25',
    'acceptation lun. 7 déc. 2026 : sept jours au lun. 14, fonds au plus tôt le mar. 15'],

  // Distance : un seul délai de (N + distance) mois, quantième rabattu une fois (art. 643, 911-2, 641 CPC).
  ['appel-da', '2026-11-30', { distanceMois: 2 }, 'c908', '2027-04-30', '908',
    'déclaration d’appel lun. 30 nov. 2026, appelant à l’étranger : 3 + 2 = 5 mois, ven. 30 avr. 2027 (non 28 avr.)'],
  ['appel-da', '2026-11-30', { distanceMois: 2 }, 'c909', '2027-09-30', '909',
    'intimé : 3 + 2 mois depuis le 30 avr. 2027, jeu. 30 sept. 2027'],
  ['opposition-defaut', '2026-10-31', { distanceMois: 1 }, 'opposition-1m', '2026-12-31', '538',
    'notification sam. 31 oct. 2026, outre-mer : 1 + 1 = 2 mois, jeu. 31 déc. 2026 (non 30 déc.)'],

  // Cour de cassation : les délais des art. 978 et 982 augmentés d'un ou deux mois (art. 1023 CPC).
  ['cassation-civ', '2026-12-15', { distanceMois: 1 }, 'pourvoi', '2027-03-15', '612',
    'signification mar. 15 déc. 2026, outre-mer : 2 + 1 mois, lun. 15 mars 2027'],
  ['cassation-civ', '2026-12-15', { distanceMois: 1 }, 'ampl', '2027-08-16', '1023',
    'mémoire ampliatif : 4 + 1 mois depuis le 15 mars 2027, dim. 15 août férié, lun. 16 août 2027'],
  ['cassation-civ', '2026-12-15', { distanceMois: 1 }, 'def', '2027-11-16', '1023',
    'mémoire en défense : 2 + 1 mois depuis le 16 août 2027, mar. 16 nov. 2027'],

  // Juridiction administrative : délais de recours francs, puis report du dernier jour.
  ['appel-caa', '2027-01-05', {}, 'appel', '2027-03-08', 'R.811-2',
    'notification mar. 5 janv. 2027 : deux mois au ven. 5 mars, jour franc sam. 6, reporté au lun. 8 mars'],
  ['appel-caa', '2026-12-31', { distanceMois: 1 }, 'appel', '2027-04-01', 'R.811-2',
    'notification jeu. 31 déc. 2026, outre-mer : 2 + 1 mois au 31 mars 2027, jour franc jeu. 1er avr.'],
  ['ce', '2026-11-05', {}, 'pourvoi', '2027-01-06', 'R.821-1',
    'notification jeu. 5 nov. 2026 : deux mois au mar. 5 janv. 2027, jour franc mer. 6'],
  ['oqtf-assignation-detention', '2026-12-07', {}, 'recours-oqtf-7j', '2026-12-15', 'L.921-1',
    'notification lun. 7 déc. 2026 : sept jours au lun. 14, jour franc mar. 15 déc.'],

  // Mois à rebours : dernier jour J tel que J + N mois ne dépasse pas le terme ; jamais un dimanche ni
  // un jour férié, où rien ne se signifie (art. 664 CPC).
  ['bail-com-conge', '2026-09-30', {}, 'conge-com', '2026-03-31', 'L.145-9',
    'bail finissant mer. 30 sept. 2026 : congé délivré le mar. 31 mars 2026 encore à temps'],
  ['bail-conge', '2027-06-30', {}, 'conge', '2026-12-31', '15 I',
    'bail finissant mer. 30 juin 2027 : congé parvenu le jeu. 31 déc. 2026 encore à temps'],
  ['bail-pro', '2027-08-31', {}, 'conge-pro', '2027-02-27', '57 A',
    'bail finissant mar. 31 août 2027 : dernier jour dim. 28 févr. 2027, avancé au sam. 27'],

  // Silence d'une autorité qui ouvre le délai de l'utilisateur : jamais reporté.
  ['secu', '2026-06-30', {}, 'silence-cra', '2026-10-31', 'R.142-6',
    'recours lun. 31 août 2026 (30 août dimanche) : rejet implicite le sam. 31 oct., sans report'],
  ['secu', '2026-06-30', {}, 'pole', '2026-12-31', 'R.142-1-A',
    'pôle social : deux mois depuis le 31 oct. 2026, jeu. 31 déc. (non lun. 4 janv. 2027)'],
  ['rejet-implicite', '2026-08-17', {}, 'recours', '2026-12-18', 'R.421-2',
    'demande reçue lun. 17 août 2026 : rejet sam. 17 oct., recours jusqu’au 17 déc. + jour franc, ven. 18 déc.'],

  // Articles en vigueur en 2026.
  ['defere-cme', '2026-12-14', {}, 'defere', '2026-12-29', '913-8',
    'ordonnance lun. 14 déc. 2026 : quinze jours de sa date, mar. 29 déc.'],
  ['mediation-judiciaire', '2026-11-02', {}, 'mission-initiale', '2027-04-02', '1534',
    'médiation ordonnée lun. 2 nov. 2026 : cinq mois, ven. 2 avr. 2027'],
  ['credit-immo', '2026-12-01', {}, 'validite-immo', '2026-12-31', 'L.313-34',
    'offre reçue le 1er déc. 2026 : maintenue trente jours, jeu. 31 déc.'],
  ['credit-immo', '2026-12-01', {}, 'caducite', '2027-04-12', 'L.313-36',
    'acceptation au plus tôt sam. 12 déc. 2026 : quatre mois, lun. 12 avr. 2027'],

  // Note et calcul d'accord : délai de réflexion du divorce sans juge.
  ['divorce-consentement', '2026-10-24', {}, 'reflexion-15j', '2026-11-10', '229-4',
    'projet reçu sam. 24 oct. 2026 : quinzième jour dim. 8 nov., reporté au lun. 9, signature le mar. 10'],
  ['penal-voies-recours', '2026-12-21', {}, 'pourvoi-penal', '2026-12-28', '568',
    'prononcé lun. 21 déc. 2026 : cinq jours francs au dim. 27, reporté au lun. 28 (art. 801 CPP)'],

  // Le premier jour où un acte est permis n'est jamais reporté.
  ['rupture-conv', '2026-12-03', {}, 'demande', '2026-12-19', 'L.1237-14',
    'signature jeu. 3 déc. 2026 : rétractation jusqu’au ven. 18, demande possible le sam. 19 (non lun. 21)'],
  ['rupture-conv', '2026-12-03', {}, 'rupture-eff', '2027-01-09', 'L.1237-13',
    'quinze jours ouvrables depuis le sam. 19 déc. : homologation ven. 8 janv. 2027, rupture possible le sam. 9'],
  ['pse', '2026-02-02', { reponses: { seuil: 'moins-100', voie: 'accord' } }, 'notification-licenciements', '2026-04-18', 'L.1233-39',
    'avis du CSE jeu. 2 avr. 2026, validation tacite ven. 17 avr. : notification possible le sam. 18'],

  // Délais de fond sans règle de report : le dernier jour reste.
  ['credit-conso', '2026-12-19', {}, 'retract-credit', '2027-01-02', 'L.312-19',
    'acceptation sam. 19 déc. 2026 : quatorze jours, sam. 2 janv. 2027, non reporté'],
  ['conso', '2026-12-19', {}, 'retract14', '2027-01-04', 'L.221-18',
    'à l’inverse, la rétractation du contrat à distance est prolongée par son propre texte (art. L.221-19) : lun. 4 janv.'],
  ['discipline', '2026-10-05', {}, 'poursuite', '2026-12-05', 'L.1332-4',
    'faits connus lun. 5 oct. 2026 : deux mois, sam. 5 déc., hors du titre que proroge l’art. R.1231-1, non reporté'],
  ['licenciement-eco', '2026-10-24', {}, 'csp', '2026-11-21', 'L.1233-66',
    'convocation sam. 24 oct. 2026, entretien sam. 31 oct. : vingt et un jours, sam. 21 nov., non reporté'],

  // Ce qui n'a lieu qu'une fois un délai écoulé : le lendemain de son dernier jour, lui-même reporté.
  ['appel-sign', '2027-01-29', {}, 'exec', '2027-03-02', '500',
    'signification ven. 29 janv. 2027 : appel jusqu’au dim. 28 févr., reporté au lun. 1er mars (art. 538, 642 CPC) ; force de chose jugée le mar. 2 mars'],
  ['saisie-attrib', '2027-04-22', {}, 'paie', '2027-06-01', 'R.211-6',
    'saisie jeu. 22 avr. 2027, dénonciation ven. 30 avr. : contestation jusqu’au dim. 30 mai, reportée au lun. 31 ; paiement au plus tôt le mar. 1er juin'],

  // Une prolongation allonge le délai lui-même : un seul délai depuis le départ, seul son dernier jour reporté.
  ['rgpd', '2027-01-30', {}, 'prorog-2m', '2027-04-30', 'art. 12',
    'demande sam. 30 janv. 2027 : un mois + deux mois = ven. 30 avr. 2027 (non trois mois après le 1er mars reporté), art. 3 règl. 1182/71'],
  ['controle-fiscal', '2026-10-01', {}, 'prorog-f', '2026-11-30', 'R.57-1',
    'proposition reçue jeu. 1er oct. 2026 : 30 + 30 jours = lun. 30 nov. (non trente jours après le lun. 2 nov. reporté)'],
  ['conciliation', '2026-10-30', {}, 'c5', '2027-03-28', 'L.611-6',
    'conciliateur désigné ven. 30 oct. 2026 : quatre mois au dim. 28 févr. 2027, un mois de plus au dim. 28 mars, maximum jamais reporté'],

  // Un maximum légal compté en entier, jamais reporté au-delà.
  ['agrement', '2026-09-15', {}, 'prorog', '2027-09-15', 'L.223-14',
    'projet notifié mar. 15 sept. 2026 : refus au plus tard le 15 déc., rachat au 15 mars 2027, prolongation de six mois au plus : mer. 15 sept. 2027'],
  ['agrement', '2027-01-15', {}, 'prorog', '2028-01-15', 'L.223-14',
    'projet notifié ven. 15 janv. 2027 : refus 15 avr., rachat 15 juil., maximum sam. 15 janv. 2028, non reporté'],
  ['conciliation', '2026-10-30', {}, 'c4', '2027-02-28', 'L.611-6',
    'mission de quatre mois au plus depuis le ven. 30 oct. 2026 : dim. 28 févr. 2027 (pas de 30 février), durée non reportée'],

  // Prescription, forclusion et délais de fond : aucun texte n'en reporte le dernier jour.
  ['penal-prescription', '2020-08-15', {}, 'presc-delit', '2026-08-15', 'art. 8',
    'délit du sam. 15 août 2020 : six années révolues, sam. 15 août 2026 (non lun. 17)'],
  ['faute-inexcusable', '2026-08-15', {}, 'presc-fi', '2028-08-15', 'L.431-2',
    'accident sam. 15 août 2026 : deux ans, mar. 15 août 2028, férié, non reporté au mer. 16'],
  ['faute-inexcusable', '2026-08-15', {}, 'declar-at', '2028-08-15', 'L.441-2',
    'déclaration par la victime jusqu’à l’expiration de la deuxième année : mar. 15 août 2028'],
  ['oqtf30', '2026-10-02', {}, 'depart', '2026-11-01', 'L.612-1',
    'notification ven. 2 oct. 2026 : trente jours pour partir, dim. 1er nov., un délai de fond non reporté'],
  ['succession-option', '2026-09-30', {}, 'sommation-succession', '2027-03-30', '772',
    'décès mer. 30 sept. 2026 : quatre mois au sam. 30 janv. 2027 (art. 771), deux mois de plus au mar. 30 mars'],
  // Premier jour permis après un tel délai : la plus tardive des deux lectures (dernier jour reporté).
  ['bail-clause', '2026-10-01', {}, 'assig', '2026-11-03', 'L.145-41',
    'commandement jeu. 1er oct. 2026 : le mois finit le dim. 1er nov. (férié) ; compté reporté au lun. 2, assignation au plus tôt le mar. 3'],
  ['bail-clause', '2026-10-01', {}, 'clause', '2026-11-01', 'L.145-41',
    'le même mois pour régulariser, pour le locataire : dim. 1er nov. 2026, non reporté'],
  ['compliance', '2026-05-15', {}, 'injonction-vig', '2026-08-18', 'L.225-102-4',
    'mise en demeure ven. 15 mai 2026 : trois mois au sam. 15 août (férié), lecture reportée au lun. 17, saisine au plus tôt le mar. 18'],
  ['impayes-loyers', '2026-09-19', {}, 'notif-prefet', '2026-12-16', '24',
    'commandement sam. 19 sept. 2026 : six semaines au sam. 31 oct., reportées au lun. 2 nov. ; assignation notifiée au préfet le mar. 3, six semaines entières, audience au plus tôt le mer. 16 déc.'],

  // « Au moins N jours avant » : ni le jour de l'acte ni celui de l'événement ne comptent.
  ['copro-ag', '2026-10-31', {}, 'conv-copro', '2026-10-09', 'art. 9',
    'assemblée sam. 31 oct. 2026 : vingt et un jours entiers du 10 au 30 oct. (art. 64), convocation présentée au plus tard le ven. 9 oct.'],
  ['ag-sa', '2027-06-17', {}, 'conv1', '2027-06-01', 'R.225-69',
    'assemblée jeu. 17 juin 2027 : quinze jours entiers du 2 au 16 juin, convocation au plus tard le mar. 1er juin'],
  ['ag-sa', '2027-06-25', {}, 'avis', '2027-05-20', 'R.22-10-22',
    'assemblée ven. 25 juin 2027 : trente-cinq jours entiers du 21 mai au 24 juin, avis au BALO au plus tard le jeu. 20 mai'],

  // Partie éloignée : les délais enchaînés des art. 908 à 910 sont eux aussi augmentés (art. 911-2 CPC).
  ['appel-sign', '2026-11-30', { distanceMois: 2 }, 'art908', '2027-08-02', '908',
    'signification lun. 30 nov. 2026, appelant à l’étranger : appel 1 + 2 mois au dim. 28 févr. 2027, reporté au lun. 1er mars (art. 643) ; conclusions 3 + 2 mois au dim. 1er août, reportées au lun. 2'],
  ['appel-sign', '2027-01-15', { distanceMois: 1 }, 'art908', '2027-07-15', '908',
    'signification ven. 15 janv. 2027, outre-mer : appel au lun. 15 mars, conclusions 3 + 1 mois au jeu. 15 juil. (non 15 juin)'],
  ['arb-etrangere', '2027-01-04', { distanceMois: 2 }, 'concl-etr', '2027-08-04', '908',
    'dépôt lun. 4 janv. 2027, ordonnance estimée jeu. 4 févr., appel jusqu’au jeu. 4 mars ; conclusions 3 + 2 mois, mer. 4 août'],

  // Textes en vigueur : l'ordonnance de référé mesures utiles ne se frappe que d'un pourvoi (art. R.523-1 CJA).
  ['refere-mesures', '2026-12-01', {}, 'appel-ref-ta', '2027-01-04', 'R.523-1',
    'requête mar. 1er déc. 2026, ordonnance estimée mer. 16 : quinzaine au jeu. 31, jour franc ven. 1er janv. 2027 férié, reporté au lun. 4'],
  // La sanction disciplinaire se notifie au plus tard un mois après l'entretien (art. L.1332-2 C. trav.).
  ['discipline', '2026-10-05', {}, 'sanction-notif', '2027-01-11', 'L.1332-2',
    'faits connus lun. 5 oct. 2026 : convocation au plus tard le sam. 5 déc., entretien estimé cinq jours ouvrables plus tard, ven. 11 déc. ; sanction au plus tard le lun. 11 janv. 2027'],
];

for (const [id, depart, options, etape, attendu, base, pourquoi] of CAS) {
  test(`${id}/${etape} — ${pourquoi}`, () => {
    const r = calculer(id, depart, options);
    const e = r.etape(etape);
    assert.equal(C.Quantieme.cle(e._date), attendu);
    assert.ok(e.texte.includes(base), `base « ${e.texte} » : ${base} attendu`);
  });
}

test('priorité de réembauche : un an à compter de la fin du contrat (art. L.1233-45 C. trav.)', () => {
  const r = calculer('licenciement-eco', '2026-10-26', {}, (p) => {
    p.etapes.find((e) => e.id === 'priorite').interrompu = '2027-01-13';  // fin du préavis
  });
  assert.equal(C.Quantieme.cle(r.etape('priorite')._date), '2028-01-13');
  assert.match(r.etape('priorite').note, /fin du contrat/);
});

test('sanction disciplinaire : le mois court de l’entretien réel, non du dernier jour pour convoquer (art. L.1332-2 C. trav.)', () => {
  const r = calculer('discipline', '2026-10-05', {}, (p) => {
    p.etapes.find((e) => e.id === 'entretien-disc').dateFixee = '2026-11-20';
  });
  assert.equal(r.etape('sanction-notif')._depuis, 'entretien-disc');
  assert.equal(C.Quantieme.cle(r.etape('sanction-notif')._date), '2026-12-20', 'un dimanche, non reporté');
});

test('notes d’accord avec la date : textes en vigueur, départ réel', () => {
  const note = (id, etape) => table(id).etapes.find((e) => e.id === etape).note;
  assert.match(note('cse-elections', 'contest-elec'), /par voie de requête/);
  assert.doesNotMatch(note('cse-elections', 'contest-elec'), /déclaration au greffe/);
  assert.match(table('refere-mesures').etapes.find((e) => e.id === 'appel-ref-ta').libelle, /^Pourvoi en cassation devant le Conseil d'État/);
  assert.match(note('voies-extra', 'to-30'), /depuis la date de départ saisie, la notification/);
});

test('les explications disent la règle appliquée', () => {
  const phrases = (r, id) => C.Quantieme.suiteCalcul(r.liste.find((x) => x.etape.id === id), r.p).join(', ');
  assert.match(phrases(calculer('penal-voies-recours', '2026-12-21'), 'pourvoi-penal'),
    /dim\. 27 déc\. 2026, un dimanche : reporté au premier jour ouvrable \(art\. 801 CPP\)$/);
  assert.match(phrases(calculer('bail-pro', '2027-08-31'), 'conge-pro'),
    /le dim\. 28 févr\. 2027, est un dimanche : aucun acte n'y est signifié sans permission du juge \(art\. 664 CPC\)/);
  assert.match(phrases(calculer('bail-clause', '2026-10-01'), 'assig'),
    /^1 jours à compter de « Fin du délai pour régulariser », la base finissait le dim\. 01 nov\. 2026, un dimanche : comptée reportée au premier jour ouvrable/);
  assert.equal(phrases(calculer('copro-ag', '2026-10-31'), 'conv-copro'),
    "21 jours avant « date de l'assemblée générale des copropriétaires », délai franc : ni le jour de l'acte ni celui de l'événement ne comptent");
  const divorce = calculer('divorce-consentement', '2026-10-24').etape('reflexion-15j');
  assert.equal(divorce._reporte, true);
  assert.doesNotMatch(divorce.note, /pas de report/);
  for (const [id, etape] of [['credit-conso', 'retract-credit'], ['licenciement-eco', 'csp']]) {
    assert.match(table(id).etapes.find((e) => e.id === etape).note, /n'est pas reporté/, `${id}/${etape}`);
  }
});
