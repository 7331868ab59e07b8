// Ce que dit l'écran de résultat de Dodevozez (la date qui compte, les tournures de délai), la
// recherche d'une procédure et la boîte aux lettres vers Zezevovovo. À lancer avec TZ=Europe/Paris.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { charger } = require('./charger.js');

const C = charger(['pages/quantieme-referentiel.js', 'pages/quantieme/calendrier.js', 'pages/quantieme/moteur.js',
  'pages/quantieme/outils.js', 'pages/quantieme/points.js', 'pages/quantieme/recherche.js', 'pages/quantieme/boite.js']);
const AUJ = new Date(2026, 2, 2, 10, 0);  // lundi 2 mars 2026
const jour = (n) => new Date(2026, 2, 2 + n, 9, 0);

// Un dossier d'essai : une étape par ligne [id, écart en jours, nature, fait].
function dossier(lignes) {
  const etapes = lignes.map(([id, , nature, fait]) => ({ id, libelle: id, nature, fait: !!fait, texte: '—', pieces: [] }));
  return {
    procedure: { id: 'essai', declencheur: 'Acte', questions: [], etapes },
    reponses: {}, depart: jour(-10),
    echeances: lignes.map(([, n], i) => ({ etape: etapes[i], date: jour(n) })).sort((a, b) => a.date - b.date),
  };
}
const hero = (lignes) => { const h = C.Quantieme.pointHero(dossier(lignes), AUJ); return h && (h.etape ? h.etape.id : h); };

test('la date qui compte', () => {
  const cas = [  // lignes, carte attendue, pourquoi
    [[['l40', 40, 'imperatif'], ['l5', 5, 'imperatif'], ['e2', 2, 'indicatif']], 'l5', 'la limite la plus proche'],
    [[['l40', 40, 'imperatif'], ['l5', 5, 'imperatif'], ['e2', 2, 'indicatif'], ['r3', -3, 'imperatif']], 'r3', 'la limite dépassée d’abord'],
    [[['e-3', -3, 'indicatif'], ['l8', 8, 'imperatif']], 'l8', 'une estimation passée n’alarme pas'],
    [[['f-3', -3, 'imperatif', true], ['e9', 9, 'indicatif']], 'e9', 'une limite faite ne compte plus'],
    [[['f-3', -3, 'imperatif', true]], null, 'tout est à jour'],
  ];
  for (const [lignes, attendu, pourquoi] of cas) assert.equal(hero(lignes), attendu, pourquoi);
  const d = dossier([['l5', 5, 'imperatif']]);
  d.procedure.questions = [{ id: 'q', texte: '?', options: [{ id: 'a', libelle: 'A' }] }];
  assert.equal(C.Quantieme.pointHero(d, AUJ).casAPreciser, true);
  d.procedure.questions[0].role = true;  // la question de rôle ne bloque jamais la carte
  assert.equal(C.Quantieme.pointHero(d, AUJ).etape.id, 'l5');
});

test('genre et étiquette d’un point', () => {
  const p = (etape) => ({ etape: { libelle: 'x', ...etape }, libelle: etape.libelle || 'x', nature: etape.nature || 'imperatif' });
  const cas = [
    [p({}), 'Date limite'], [p({ nature: 'indicatif' }), 'Date estimée'], [p({ charge: 'autorite' }), 'Décision attendue'],
    [p({ charge: 'tiers' }), "Délai d'un tiers"], [p({ _autre: true }), 'Autre partie'], [p({ plancher: true }), 'Pas avant'],
    [p({ libelle: 'Entretien au plus tôt' }), 'Pas avant'], [p({ ouvertA: 'le débiteur (art. 1)' }), 'Si vous contestez'],
  ];
  for (const [point, attendu] of cas) assert.equal(C.Quantieme.natureTexte(point), attendu, JSON.stringify(point.etape));
  assert.equal(C.Quantieme.natureAide(p({ charge: 'tiers', qui: 'le greffe' })), "C'est le délai du greffe : à surveiller, il ne vous oblige pas.");
  assert.equal(C.Quantieme.natureAide(p({ ouvertA: 'le débiteur (art. 1416 CPC)' })),
    "Ce recours est ouvert à le débiteur : c'est une date limite seulement si vous voulez contester.");
  assert.deepEqual([C.Quantieme.deQui('le greffe'), C.Quantieme.deQui('les parties'), C.Quantieme.deQui('un tiers')], ['du greffe', 'des parties', 'de un tiers']);
});

test('tournures : délai, intervalle, urgence, famille', () => {
  for (const [n, t] of [[0, "aujourd'hui"], [1, 'demain'], [12, 'dans 12 jours'], [-1, 'en retard de 1 jour'], [-3, 'en retard de 3 jours']]) {
    assert.equal(C.Quantieme.phraseDelai(n), t);
  }
  const d = (a, m, j, h = 0) => new Date(a, m - 1, j, h);
  const intervalles = [
    [d(2026, 3, 31), d(2026, 3, 31), false, 'immédiat'], [d(2026, 3, 31), d(2026, 3, 21), false, '− 10 j'],
    [d(2026, 3, 31), d(2026, 6, 30), false, '+ 3 mois'], [d(2026, 3, 31), d(2027, 3, 31), false, '+ 1 an'],
    [d(2026, 6, 20, 14), d(2026, 6, 22, 14), true, '+ 48 h'], [d(2026, 3, 1), d(2026, 3, 11), false, '+ 10 jours'],
    [d(2026, 1, 1), d(2029, 7, 1), false, '+ 42 mois'], [d(2026, 1, 1), d(2029, 7, 20), false, '+ 3,5 ans'],
  ];
  for (const [a, b, h, t] of intervalles) assert.equal(C.Quantieme.libelleIntervalle(a, b, h), t);
  assert.deepEqual([-1, 0, 7, 8, 30, 31].map(C.Quantieme.niveauUrgence), ['retard', 'urgent', 'urgent', 'bientot', 'bientot', '']);
  assert.deepEqual(['Tribunal administratif', "Conseil d'État", "Conseil de prud'hommes", 'Tribunal de commerce', 'Procédure pénale',
    'Tribunal judiciaire'].map((j) => C.Quantieme.familleDe({ juridiction: j })), ['admin', 'admin', 'travail', 'commerce', 'penal', 'civil']);
});

test('recherche : mots, accents, points et départage par nom', () => {
  const procs = [
    { id: 'b', nom: 'Bêta', declencheur: 'Acte', matiere: 'Civil', juridiction: 'TJ', etapes: [{ libelle: 'Délai', texte: 'art. 908 CPC', pieces: [], delai: 3, unite: 'mois' }] },
    { id: 'a', nom: 'Alpha', declencheur: 'Acte', matiere: 'Civil', juridiction: 'TJ', etapes: [{ libelle: 'Conclusions', texte: 'art. 908 CPC', pieces: [], delai: 3, unite: 'mois' }] },
    { id: 'c', nom: 'Délai prud’homal', declencheur: 'Acte', matiere: 'Travail', juridiction: "Conseil de prud'hommes", etapes: [] },
  ];
  const ids = (q) => [...C.Quantieme.rechercher(q, procs)].map((r) => r.procedure.id + ':' + r.score);
  assert.deepEqual(ids('908'), ['a:1', 'b:1']);
  assert.equal(C.Quantieme.rechercher('908', procs)[0].contexte, 'Conclusions — art. 908 CPC');
  assert.deepEqual(ids('delai'), ['c:4', 'b:1']);
  assert.deepEqual(ids("PRUD'HOMMES"), ids('prud’hommes'));
  assert.deepEqual(ids('908 inexistant'), []);
  assert.deepEqual(ids('   '), []);
  assert.equal(C.Quantieme.rechercher('licenciement divorce').length, 0);
  assert.ok(C.Quantieme.rechercher('a').length <= 12);
});

test('boîte vers Zezevovovo : type d’événement, envoi, retour', () => {
  const types = [['Rappel de la convocation', 'Appel'], ["Décision d'appel", 'Appel'], ['Audience de plaidoirie', 'Audience'],
    ['Requête en rétractation', 'Assignation'], ['Ordonnance du juge', 'Jugement'], ["Rapport de l'expert", 'Expertise'],
    ['Mise en demeure de payer', 'Mise en demeure'], ['Dépôt des conclusions', 'Autre']];
  for (const [l, t] of types) assert.equal(C.Quantieme.typeEvenement(l), t, l);
  const envoi = C.Quantieme.envoiQuantieme('p1', 'LIT-0001', { nom: 'Injonction' },
    [{ etape: { libelle: 'Opposition', texte: 'art. 1416 CPC' }, date: new Date(2026, 3, 2, 9) },
      { etape: { libelle: 'Fin', texte: '—' }, date: new Date(2026, 4, 4, 9) }], new Date(Date.UTC(2026, 2, 2, 8)));
  assert.deepEqual(JSON.parse(JSON.stringify(envoi)), { pf: 'p1', lit: 'LIT-0001', procedure: 'Injonction', events: [
    { date: '2026-04-02', type: 'Autre', desc: 'Opposition (art. 1416 CPC) — délai calculé par Dodevozez : Injonction', source: 'quantieme' },
    { date: '2026-05-04', type: 'Autre', desc: 'Fin — délai calculé par Dodevozez : Injonction', source: 'quantieme' }],
  quand: '2026-03-02T08:00:00.000Z' });
  assert.equal(JSON.parse(C.Quantieme.boiteAvecEnvoi('{pas du json', { a: 1 })).length, 1);
  assert.equal(JSON.parse(C.Quantieme.boiteAvecEnvoi(JSON.stringify([{ a: 0 }]), { a: 1 })).length, 2);
  assert.equal(C.Quantieme.lienRetour('p 1', 'LIT/1&x'), 'diligences.html#pf=p%201&lit=LIT%2F1%26x');
});
