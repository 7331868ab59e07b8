// La table des procédures : invariants, lignes arrêtées, et chargement sans navigateur.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('vm');
const { charger } = require('./charger.js');
const { valider, rapport } = require('../../tools/valider-procedures.js');

const FICHIERS = ['pages/quantieme-referentiel.js', 'pages/liens-legifrance.js'];

test('la table respecte chaque invariant (le rapport donne les comptes)', t => {
  const r = valider(charger(FICHIERS));
  t.diagnostic(rapport(r));
  assert.deepEqual(r.erreurs, []);
  assert.deepEqual(r.manquantes, [], 'chaque procédure arrêtée est écrite');
});

test('procedureParId rend la procédure de la table, ou null', () => {
  const c = charger(FICHIERS);
  assert.deepEqual(Array.from(c.procedureParId('appel-da').etapes, e => e.id),
    ['avis-greffe', 'sign-da', 'c908', 'c909', 'c910', 'ord']);
  assert.equal(c.procedureParId('appel-da'), vm.runInContext('PROCEDURES', c).find(p => p.id === 'appel-da'));
  assert.equal(c.procedureParId('x'), null);
  assert.equal(c.procedureParId(undefined), null);
});

test('les fichiers se chargent sans DOM et publient leurs constantes', () => {
  const c = charger(FICHIERS);  // aucun document : un accès au DOM lèverait une erreur
  const lire = nom => vm.runInContext(nom, c);
  assert.equal(lire('REFERENTIEL_ARRETE'), '2026-10-25');
  assert.equal(lire('UNITES').length, 7);
  assert.equal(lire('ORDRE_JURIDICTIONS').length, 14);
  assert.equal(Object.keys(lire('CODES')).length, 23);
  assert.equal(Object.keys(lire('REF_BIBLIO')).length, 24);
  assert.deepEqual(Array.from(lire('DISTANCES'), d => d.mois), [0, 1, 2]);
  assert.equal(c.LIENS_LEGIFRANCE['CPC|908'], 'LEGIARTI000048869023');
  assert.equal(c.LIENS_LEGIFRANCE['C. trav.|L1232-2'], 'LEGIARTI000006901000');
});

test('NORMATIF reconnaît une source publique sans code, mot entier', () => {
  const NORMATIF = vm.runInContext('NORMATIF', charger(FICHIERS));
  const cas = [
    ['art. 24 loi du 6 juillet 1989', true], ['Décret n° 2019-1333', true], ['art. 4 ordonnance 2016-131', true],
    ['CJUE, 14 mars 2013, Aziz', true], ['art. 6 règl. (UE) 2016/679', true], ['art. 6 Règl.(UE) n° 1215/2012', true],
    ['CE, 4 juin 1954', true], ['Cass. soc., 6 septembre 2023', true],
    ['clause contractuelle', false], ['art. 33 RGPD', false], ['art. 50 Convention CIRDI', false],
    ['emploi', false], ['CEDH', false], ['règlement intérieur', false], ['—', false],
  ];
  for (const [texte, attendu] of cas) assert.equal(NORMATIF.test(texte), attendu, texte);
});

test('le validateur relève les fautes de la table', () => {
  const c = charger(FICHIERS);
  const P = vm.runInContext('PROCEDURES', c);
  const appel = P.find(p => p.id === 'appel-da');
  const fautes = [
    [e => { e[3].depuis = 'c910'; }, 'depuis « c910 »'],
    [e => { e[1].pour = 'cote:tiers'; }, 'ne nomme aucune option'],
    [e => { e[0].qui = undefined; delete e[0].qui; }, '« qui » doit figurer exactement avec « charge »'],
    [e => { e[5].unite = 'trimestres'; }, 'unité « trimestres » hors liste'],
    [e => { e[5].depui = 'c908'; }, 'champ inconnu « depui »'],
    [e => { e[2].pieces = ['a', 'b', 'c', 'd', 'e', 'f']; }, 'de 0 à 5 pièces'],
    [e => { e[2].libelle = 'Conclusions'; }, 'libelle différent de la ligne arrêtée'],
  ];
  for (const [abimer, attendu] of fautes) {
    const copie = charger(FICHIERS);
    abimer(vm.runInContext('PROCEDURES', copie).find(p => p.id === 'appel-da').etapes);
    const r = valider(copie);
    assert.ok(r.erreurs.some(x => x.includes(attendu)), `${attendu} : ${r.erreurs.join(' | ')}`);
  }
  assert.ok(appel);  // la table d'origine n'a pas été touchée
  assert.deepEqual(valider(c).erreurs, []);
});

test('le validateur garde le calcul des délais conforme au droit', () => {
  const fautes = [ // procédure, étape, retouche, erreur attendue
    ['credit-immo', 'reflexion-immo', (e) => { delete e.apresExpiration; }, 'acte permis après un délai'],
    ['saisie-vente', 'comm-8j', (e) => { e.apresExpiration = false; e.libelle = 'Saisie possible — pas avant huit jours'; }, 'acte permis après un délai'],
    ['appel-caa', 'appel', (e) => { delete e.franc; }, 'juridiction administrative : franc'],
    ['pe-ief', 'recours-ief', (e) => { delete e.franc; }, 'juridiction administrative : franc'],
    ['pse', 'recours-pse', (e) => { delete e.franc; }, 'juridiction administrative : franc'],
    ['secu', 'silence-cra', (e) => { delete e.reporteOuvrable; }, "d'où part « pole » : jamais reporté"],
    ['pse', 'consult-pse-3m', (e) => { e.texte = 'accord collectif'; }, "d'où part « transmission-pse » : jamais reporté"],
    ['credit-conso', 'retract-credit', (e) => { delete e.note; }, 'non reporté le dit dans sa note'],
    // Ce qui n'a lieu qu'une fois le délai écoulé tombe le lendemain de son dernier jour, non ce jour-là.
    ['appel-sign', 'exec', (e) => { e.delai = 0; delete e.plancher; }, 'acte permis une fois un délai écoulé'],
    ['saisie-attrib', 'paie', (e) => { e.delai = 0; }, 'acte permis une fois un délai écoulé'],
    // Une prolongation ne s'ajoute pas au dernier jour reporté du premier délai.
    ['rgpd', 'prorog-2m', (e) => { e.delai = 2; e.depuis = 'reponse-1m'; }, 'prolongation ajoutée au dernier jour reporté'],
    ['controle-fiscal', 'prorog-f', (e) => { e.delai = 30; e.depuis = 'reponse-30f'; }, 'prolongation ajoutée au dernier jour reporté'],
    // Aucun texte ne reporte une prescription, une garantie ou un maximum de fond.
    ['penal-prescription', 'presc-delit', (e) => { delete e.reporteOuvrable; }, 'prescription, forclusion'],
    ['construction', 'decennale', (e) => { delete e.reporteOuvrable; }, 'prescription, forclusion'],
    ['conciliation', 'c5', (e) => { delete e.reporteOuvrable; }, 'prescription, forclusion'],
    // « Au moins N jours avant » : ni le jour de l'acte ni celui de l'événement ne comptent.
    ['copro-ag', 'conv-copro', (e) => { delete e.franc; }, 'au moins N jours avant'],
    // Une partie éloignée voit aussi augmentés les délais des art. 906-1 à 910 CPC.
    ['appel-sign', 'art908', (e) => { delete e.distance; }, 'art. 911-2'],
  ];
  for (const [proc, etape, abimer, attendu] of fautes) {
    const copie = charger(FICHIERS);
    abimer(vm.runInContext('PROCEDURES', copie).find((p) => p.id === proc).etapes.find((e) => e.id === etape));
    const r = valider(copie);
    assert.ok(r.erreurs.some((x) => x.startsWith(`${proc}/${etape}`) && x.includes(attendu)), `${proc}/${etape} : ${r.erreurs.join(' | ')}`);
  }
});

test('les comptes de liens du contrôle sont ceux que bâtissent les fonctions de la page', () => {
  const refs = Object.values(vm.runInContext('REF_BIBLIO', charger(FICHIERS))).map(ref => ({ ref }));
  const c = charger([...FICHIERS, 'pages/quantieme/liens.js'], { globals: { ORDALIS_CATALOGUE: { codes: refs } } });
  const compte = { 'lien article': 0, 'lien recherche': 0, 'sans lien': 0, 'lien lire': 0 };
  for (const p of vm.runInContext('PROCEDURES', c)) {
    for (const e of p.etapes) {
      const lien = c.Quantieme.lienLegifrance(e.texte);
      if (!lien) compte['sans lien']++;
      else if (lien.includes('/codes/article_lc/LEGIARTI')) compte['lien article']++;
      else compte['lien recherche']++;
      if (c.Quantieme.lienBiblio(e.texte)) compte['lien lire']++;
    }
  }
  const r = valider(charger(FICHIERS));
  for (const [nom, n] of Object.entries(compte)) assert.equal(r.comptes[nom], n, nom);
});
