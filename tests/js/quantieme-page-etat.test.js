// L'état d'un dossier de Dodevozez : différences avec la table, ordre des clés, relecture, refus des
// dossiers reçus malformés, nom et texte du fichier. À lancer avec TZ=Europe/Paris.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('vm');
const { charger } = require('./charger.js');

const FICHIERS = ['pages/quantieme-referentiel.js', 'pages/quantieme/calendrier.js', 'pages/quantieme/moteur.js',
  'pages/quantieme/outils.js', 'pages/quantieme/etat.js'];
const C = charger(FICHIERS);
const table = (id) => vm.runInContext('procedureParId(' + JSON.stringify(id) + ')', C);
const json = (v) => JSON.parse(JSON.stringify(v));  // objets de ce contexte-ci

// Un dossier frais d'ipayer au lundi 2 mars 2026, que `retouche` modifie.
function dossier(retouche) {
  const d = {
    procedure: C.Quantieme.copieProcedure(table('ipayer')), depart: new Date(2026, 2, 2, 9, 0), dossier: '',
    distance: 0, alsace: false, carnet: '', piecesCochees: new Set(), reponses: {},
  };
  if (retouche) retouche(d, d.procedure.etapes);
  return d;
}
const nouvelle = () => ({ id: 'perso-abc', libelle: 'Nouvelle étape', delai: 1, unite: 'mois', depuis: '', texte: 'À compléter',
  nature: 'imperatif', note: '', pieces: [], distance: false, franc: false, reporteOuvrable: true,
  dateFixee: '', interrompu: '', visible: true, exporte: true, fait: false, faitLe: '' });

test('un dossier frais s’écrit exactement comme le fichier attendu', () => {
  const etat = C.Quantieme.etatDe(dossier());
  assert.equal(C.Quantieme.texteFichierDossier(etat), '{\n  "v": 1,\n  "procedure": "ipayer",\n  "depart": "2026-03-02",\n' +
    '  "heure": "09:00",\n  "dossier": "",\n  "distance": 0,\n  "alsace": 0,\n  "carnet": "",\n  "etapes": {},\n' +
    '  "supprimees": [],\n  "pieces": []\n}');
});

const CAS = [  // pourquoi, retouche, attendu (sous-ensemble de l'état)
  ['étape supprimée : supprimees, sans ordre', (d, e) => e.splice(1, 1), { supprimees: ['exe'], ordre: undefined }],
  ['étape ajoutée : n et ordre complet', (d, e) => e.push(nouvelle()), {
    etapes: { 'perso-abc': { n: { libelle: 'Nouvelle étape', delai: 1, unite: 'mois', depuis: '', texte: 'À compléter',
      nature: 'imperatif', note: '', pieces: [], distance: false, franc: false, reporteOuvrable: true } } },
    ordre: ['opp', 'exe', 'perso-abc'] }],
  ['délai tapé égal à celui de la table : pas de d', (d, e) => { e[0].delai = '1'; }, { etapes: {} }],
  ['délai tapé « 01 » : d en texte', (d, e) => { e[0].delai = '01'; }, { etapes: { opp: { d: '01' } } }],
  ['monter puis redescendre : pas d’ordre', (d, e) => { e.reverse(); e.reverse(); }, { ordre: undefined }],
  ['ordre inversé : ordre écrit', (d, e) => e.reverse(), { ordre: ['exe', 'opp'] }],
  ['statuts dans l’ordre f, it, k, kl, v, x puis champs changés', (d, e) => {
    Object.assign(e[0], { dateFixee: '2026-04-03', interrompu: '2026-03-10', fait: true, faitLe: '2026-03-11',
      visible: false, exporte: false, libelle: 'Autre', note: 'n', reporteOuvrable: false, distance: false });
  }, { etapes: { opp: { f: '2026-04-03', it: '2026-03-10', k: 1, kl: '2026-03-11', v: 0, x: 0, l: 'Autre', no: 'n', di: 0, ro: 0 } } }],
  ['réponses et pièces cochées, dans l’ordre coché', (d) => {
    d.reponses = { q: 'o' }; d.piecesCochees = new Set(['exe|1', 'opp|0']);
  }, { pieces: ['exe|1', 'opp|0'], reponses: { q: 'o' } }],
];
for (const [pourquoi, retouche, attendu] of CAS) {
  test('état : ' + pourquoi, () => {
    const etat = json(C.Quantieme.etatDe(dossier(retouche)));
    for (const [k, v] of Object.entries(attendu)) assert.deepEqual(etat[k], v, k);
    // L'ordre des clés fait partie du format ; un champ absent n'est jamais écrit null.
    const ordre = ['v', 'procedure', 'depart', 'heure', 'dossier', 'distance', 'alsace', 'carnet', 'etapes', 'supprimees', 'pieces', 'ordre', 'reponses'];
    const cles = Object.keys(etat);
    assert.deepEqual(cles, ordre.filter((k) => cles.includes(k)));
    for (const d of Object.values(etat.etapes)) {
      const o = ['f', 'it', 'k', 'kl', 'v', 'x', 'n', 'l', 'd', 'u', 'de', 't', 'na', 'no', 'p', 'di', 'fr', 'ro'];
      assert.deepEqual(Object.keys(d), o.filter((k) => k in d));
    }
    // Relire l'état redonne le même état (un délai relu devient un nombre : « 01 » vaut la table).
    const h = C.Quantieme.hydrater(etat);
    const relu = json(C.Quantieme.etatDe({ ...h, piecesCochees: h.pieces }));
    const d = etat.etapes.opp && etat.etapes.opp.d;
    assert.deepEqual(relu, d === '01' ? { ...etat, etapes: {} } : etat);
  });
}

test('un ordre partiel met les étapes non listées après, dans leur ordre', () => {
  const etat = json(C.Quantieme.etatDe(dossier((d, e) => e.push(nouvelle()))));
  etat.ordre = ['perso-abc'];
  assert.deepEqual(json(C.Quantieme.hydrater(etat).procedure.etapes.map((e) => e.id)), ['perso-abc', 'opp', 'exe']);
});

test('relu, le dossier a ses dates : opposition et force exécutoire', () => {
  const h = C.Quantieme.hydrater(json(C.Quantieme.etatDe(dossier())));
  assert.deepEqual(json(h.echeances.map((x) => [x.etape.id, C.Quantieme.cle(x.date)])), [['opp', '2026-04-02'], ['exe', '2026-05-04']]);
  assert.equal(h.depart.getHours(), 9);
});

test('dossiers reçus : tout état malformé est refusé avec un message', () => {
  const bon = json(C.Quantieme.etatDe(dossier()));
  const refus = [
    [{ ...bon, procedure: 'inconnue' }, 'Procédure inconnue dans ce fichier.'],
    [{ ...bon, depart: '2026-02-30' }, /date de départ/],
    [{ ...bon, depart: 'demain' }, /date de départ/],
    [{ ...bon, heure: '24:00' }, /heure/],
    [{ ...bon, heure: '9:00' }, /heure/],
    [{ ...bon, distance: 7 }, /distance/],
    [{ ...bon, etapes: { opp: { d: '1e9' } } }, /délai ou unité/],
    [{ ...bon, etapes: { opp: { d: 1000000 } } }, /délai ou unité/],
    [{ ...bon, etapes: { opp: { u: 'siecles' } } }, /délai ou unité/],
    [{ ...bon, etapes: { x: { n: { libelle: 'x', delai: 99999999, unite: 'joursOuvres' } } } }, /délai ou unité/],
    [{ ...bon, etapes: { opp: { f: '2026-13-01' } } }, /date invalide/],
    [{ ...bon, etapes: { opp: { l: { a: 1 } } } }, 'Dossier illisible.'],
    [{ ...bon, pieces: 'x' }, 'Dossier illisible.'],
    [[bon], 'Dossier illisible.'],
    [null, 'Dossier illisible.'],
  ];
  for (const [etat, motif] of refus) {
    const m = C.Quantieme.motifRefus(etat);
    if (motif instanceof RegExp) assert.match(m, motif, JSON.stringify(etat).slice(0, 120));
    else assert.equal(m, motif);
    assert.equal(C.Quantieme.hydrater(etat), null);
  }
  assert.equal(C.Quantieme.motifRefus(bon), '');
  assert.equal(C.Quantieme.motifRefus({ ...bon, heure: '23:59', etapes: { opp: { d: '36600', u: 'jours' } } }), '');
});

test('nom du fichier du dossier', () => {
  assert.equal(C.Quantieme.nomFichierDossier('Affaire Été 2', 'ipayer'), 'affaire-t-2-dossier-ipayer.json');
  assert.equal(C.Quantieme.nomFichierDossier('  ', 'ipayer'), 'dossier-ipayer.json');
  assert.equal(C.Quantieme.nomFichierDossier('', 'appel-da'), 'dossier-appel-da.json');
});

test('fichiers ouverts : agenda, dossier seul, texte qui n’est pas du JSON', () => {
  assert.equal(C.Quantieme.etatsDuTexte('{"type":"agenda","dossiers":[1,2,3]}').length, 3);
  assert.equal(C.Quantieme.etatsDuTexte('{"procedure":"ipayer"}').length, 1);
  assert.equal(C.Quantieme.etatsDuTexte('pas du json'), null);
});

test('étape reçue sans fondement ni nature connue : texte vide, impérative (jamais « undefined »)', () => {
  const base = json(C.Quantieme.etatDe(dossier()));
  for (const [n, nature] of [[{ libelle: 'Venue d’ailleurs', delai: 8, unite: 'jours' }, 'imperatif'],
    [{ libelle: 'x', delai: 8, unite: 'jours', nature: 'souple' }, 'imperatif'],
    [{ libelle: 'x', delai: 8, unite: 'jours', nature: 'indicatif', texte: 'art. 1 CPC' }, 'indicatif']]) {
    const h = C.Quantieme.hydrater({ ...base, etapes: { 'perso-z': { n } } });
    const e = h.procedure.etapes.find((x) => x.id === 'perso-z');
    assert.equal(e.texte, n.texte || '');
    assert.equal(e.nature, nature);
  }
  assert.equal(C.Quantieme.hydrater({ ...base, etapes: { opp: { na: 'autre' } } }).procedure.etapes[0].nature, 'imperatif');
});
