// La table et le moteur ensemble : pour chaque juridiction, une procédure de la table calculée sur un
// cas dont la date attendue a été établie à la main à partir des textes cités dans le nom du cas.
// À lancer avec TZ=Europe/Paris.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('vm');
const { charger } = require('./charger.js');

const C = charger(['pages/quantieme-referentiel.js', 'pages/quantieme/calendrier.js', 'pages/quantieme/moteur.js']);
const table = id => vm.runInContext(`procedureParId(${JSON.stringify(id)})`, C);

const jour = d => [d.getFullYear(), d.getMonth() + 1, d.getDate()].map(n => String(n).padStart(2, '0')).join('-');
function calculer(id, depart, options) {
  const [a, m, j] = depart.split('-').map(Number);
  const p = C.Quantieme.copieProcedure(table(id));
  const liste = Array.from(C.Quantieme.calculerEcheances(p, new Date(a, m - 1, j, 9, 0), options));
  const dates = Object.fromEntries(liste.map(x => [x.etape.id, jour(x.date)]));
  return { p, liste, dates, etape: sid => p.etapes.find(e => e.id === sid) };
}

const cas = [ // procédure, départ, contexte, étape, attendu, calcul à la main
  ['opposition-defaut', '2026-10-31', {}, 'opposition-1m', '2026-11-30',
    'opposition : notification le 31 oct. 2026 + 1 mois, pas de 31 novembre (art. 538 et 641 CPC)'],
  ['assig-tj', '2026-11-05', {}, 'comp', '2026-11-20',
    'constitution du défendeur : assignation jeu. 5 nov. 2026 + 15 jours (art. 755 CPC)'],
  ['ipayer', '2026-04-14', { distanceMois: 2 }, 'opp', '2026-07-15',
    'opposition depuis l’étranger : 1 + 2 mois = 14 juil. 2026 férié, reporté (art. 1416, 643 et 642 CPC)'],
  ['ipayer', '2026-04-14', { distanceMois: 2 }, 'exe', '2026-08-17',
    'formule exécutoire : 1 mois après la fin de l’opposition majorée, 15 août samedi et férié (art. 1422 et 1423 CPC)'],
  ['saisie-attrib', '2026-12-18', {}, 'den', '2026-12-28',
    'dénonciation : saisie ven. 18 déc. 2026 + 8 jours = samedi 26, reporté au lundi (art. R.211-3 CPCE, 642 CPC)'],
  ['saisie-attrib', '2026-12-18', {}, 'cont', '2027-01-28',
    'contestation : 1 mois après la dénonciation du 28 déc. 2026 (art. R.211-11 CPCE)'],
  ['appel-sign', '2026-11-30', { distanceMois: 1 }, 'da', '2027-02-01',
    'appel depuis l’outre-mer : 1 + 1 mois = sam. 30 janv. 2027, reporté au lundi (art. 538, 643 et 642 CPC)'],
  ['appel-sign', '2026-11-30', { distanceMois: 1 }, 'exec', '2027-02-02',
    'force de chose jugée le lendemain du dernier jour du délai d’appel majoré et reporté, jamais avant (art. 500 et 642 CPC)'],
  ['appel-bref', '2026-11-02', {}, 'sign-bref', '2026-11-23',
    'signification à l’intimé : avis de fixation lun. 2 nov. 2026 + 20 jours = dimanche 22, reporté (art. 906-1 CPC)'],
  ['cassation-civ', '2026-12-15', { distanceMois: 1 }, 'pourvoi', '2027-03-15',
    'pourvoi depuis l’outre-mer : 2 + 1 mois à compter du 15 déc. 2026 (art. 612 et 643 CPC)'],
  ['rupture-conv', '2026-12-07', {}, 'retract', '2026-12-22',
    'rétractation : signature lun. 7 déc. 2026 + 15 jours calendaires (art. L.1237-13 C. trav.)'],
  ['rupture-conv', '2026-12-07', {}, 'homolog', '2027-01-12',
    'homologation tacite : 15 jours ouvrables après la demande du 23 déc., sans 25 déc., 1er janv. ni dimanches (art. L.1237-14 C. trav.)'],
  ['rupture-conv', '2026-12-07', {}, 'rupture-eff', '2027-01-13',
    'rupture au plus tôt le lendemain de l’homologation (art. L.1237-13 C. trav.)'],
  ['prudhommes', '2026-01-15', {}, 'appel', '2027-02-15',
    'appel prud’homal : repère d’un mois après le jugement estimé du 15 janv. 2027, non après la saisine (art. R.1461-1 C. trav.)'],
  ['bodacc', '2026-10-15', { reponses: { domicile: 'hors' } }, 'etranger', '2027-02-15',
    'déclaration de créance hors métropole : publication jeu. 15 oct. 2026 + 4 mois (art. R.622-24 C. com.)'],
  ['comptes', '2026-12-31', {}, 'ag', '2027-06-30',
    'approbation des comptes : clôture 31 déc. 2026 + 6 mois, pas de 31 juin (art. L.225-100 C. com.)'],
  ['comptes', '2026-12-31', {}, 'conv', '2027-06-14',
    'convocation : 15 jours entiers avant l’assemblée du 30 juin 2027, ni le jour de l’envoi ni celui de l’assemblée comptés (art. R.225-69 C. com.)'],
  ['arb-international', '2027-01-04', { reponses: { voie: 'refus', cote: 'demandeur' } }, 'appel-exequatur', '2027-02-04',
    'appel du refus d’exequatur : signification lun. 4 janv. 2027 + 1 mois (art. 1523 CPC)'],
  ['arb-international', '2027-01-04', { reponses: { voie: 'refus', cote: 'demandeur' } }, 'concl-int', '2027-05-04',
    'conclusions : 3 mois courus depuis l’appel réellement ouvert, le recours en annulation étant écarté (art. 908 CPC)'],
  ['rep', '2026-11-04', {}, 'contentieux', '2027-01-05',
    'recours pour excès de pouvoir : publication mer. 4 nov. 2026 + 2 mois francs (art. R.421-1 CJA)'],
  ['appel-caa', '2026-12-31', {}, 'appel', '2027-03-01',
    'appel administratif : 2 mois depuis le 31 déc. 2026 = dim. 28 févr. 2027, reporté (art. R.811-2 CJA)'],
  ['penal-voies-recours', '2026-12-21', {}, 'pourvoi-penal', '2026-12-28',
    'pourvoi pénal : prononcé lun. 21 déc. 2026 + 5 jours francs = dimanche 27, reporté (art. 568 et 801 CPP)'],
  ['penal-voies-recours', '2026-12-21', {}, 'appel-correctionnel', '2026-12-31',
    'appel correctionnel : prononcé lun. 21 déc. 2026 + 10 jours (art. 498 CPP)'],
  ['concentration', '2026-11-02', {}, 'ph1', '2026-12-08',
    'phase 1 : 25 jours ouvrés après le lun. 2 nov. 2026, le 11 novembre sauté (art. L.430-5 C. com.)'],
  ['assurance', '2026-12-24', { reponses: { sinistre: 'vol' } }, 'vol', '2026-12-29',
    'déclaration de vol : 2 jours ouvrés après le jeu. 24 déc. 2026, Noël et le week-end sautés (art. L.113-2 C. assur.)'],
  ['bail-rural', '2027-09-29', {}, 'conge-rural', '2026-03-28',
    'congé rural : 18 mois avant l’expiration du 29 sept. 2027 = dim. 29 mars 2026, jour où rien ne se signifie : le samedi 28 (art. L.411-47 C. rur., 664 CPC)'],
  ['construction', '2027-03-15', {}, 'gpa', '2028-03-15',
    'parfait achèvement : réception lun. 15 mars 2027 + 1 an (art. 1792-6 C. civ.)'],
];

for (const [id, depart, options, etape, attendu, pourquoi] of cas) {
  test(`${id}/${etape} — ${pourquoi}`, () => {
    assert.equal(calculer(id, depart, options).dates[etape], attendu);
  });
}

test('les cas écartés par les réponses quittent le résultat', () => {
  assert.equal(calculer('bodacc', '2026-10-15', { reponses: { domicile: 'hors' } }).dates.decl2, undefined);
  const r = calculer('arb-international', '2027-01-04', { reponses: { voie: 'refus' } });
  assert.equal(r.dates['annul-int'], undefined);
  assert.equal(r.etape('concl-int')._depuis, 'appel-exequatur');
});

test('délais de l’autre côté, d’une autorité ou indicatifs : pas des délais de l’utilisateur', () => {
  const cote = { reponses: { cote: 'appelant' } };
  const r = calculer('appel-da', '2026-11-02', cote);
  assert.equal(C.Quantieme.limiteEtape(r.etape('c908')), true);
  assert.equal(C.Quantieme.limiteEtape(r.etape('c909')), false);
  assert.equal(C.Quantieme.limiteEtape(calculer('concentration', '2026-11-02', {}).etape('ph1')), false);
  assert.equal(C.Quantieme.limiteEtape(calculer('prudhommes', '2026-01-15', {}).etape('appel')), false);
});
