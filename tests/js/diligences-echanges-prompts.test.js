// The AI import prompts: their structure, and that what they ask for is what the importers read.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { chargerEchanges } = require('./diligences-echanges-commun');

const SECTIONS = {
  'json soc': ['FORMAT ATTENDU (un objet par société)', 'RÈGLES DE MAPPING', 'RÈGLES DE QUALITÉ', 'EXEMPLE DE SORTIE ATTENDUE', 'SORTIE'],
  'json ctr': ['FORMAT ATTENDU (un objet par contrat)', 'TYPES CONTRACTUELS RECONNUS', 'RÈGLES DE MAPPING', 'RÈGLES DE QUALITÉ', 'EXEMPLE DE SORTIE ATTENDUE', 'SORTIE'],
  'json lit': ['FORMAT ATTENDU (un objet par litige)', 'JURIDICTIONS RECONNUES', 'STATUTS DU LITIGE', 'TYPES DE PRESCRIPTION (champ type_presc)',
    'FORMAT D\'UN ÉVÉNEMENT PROCÉDURAL', 'RÈGLES DE MAPPING', 'RÈGLES DE QUALITÉ', 'EXEMPLE DE SORTIE', 'SORTIE'],
  'json all': ['STRUCTURE GLOBALE DU JSON', 'FORMAT SOCIÉTÉ', 'FORMAT CONTRAT', 'FORMAT LITIGE', 'FORMAT CONSULTATION',
    'RÈGLES DE LIAISON ENTRE ENTITÉS', 'RÈGLES DE QUALITÉ', 'EXEMPLE DE STRUCTURE DE SORTIE', 'SORTIE'],
  'csv soc': ['FORMAT CSV DE SORTIE', 'RÈGLES DE MAPPING', 'RÈGLES DE FORMATAGE CSV'],
  'csv ctr': ['FORMAT CSV DE SORTIE', 'RÈGLES DE MAPPING', 'TYPES CONTRACTUELS', 'CONVERSION DES DATES', 'CONVERSION DES MONTANTS', 'LOGIQUE DE STATUT AUTO', 'RÈGLES DE FORMATAGE CSV'],
  'csv lit': ['FORMAT CSV DE SORTIE', 'RÈGLES DE MAPPING', 'VALEURS EXACTES OBLIGATOIRES', 'RÈGLES DE FORMATAGE CSV'],
  'excel soc': ['CSV DE SORTIE ATTENDU', 'MAPPING INTELLIGENT DES COLONNES', 'GESTION DES CAS COMPLEXES EXCEL', 'RÈGLES DE FORMATAGE CSV'],
  'excel ctr': ['CSV DE SORTIE ATTENDU', 'MAPPING INTELLIGENT DES COLONNES', 'CONVERSION COMPLÈTE DES DATES', 'CONVERSION COMPLÈTE DES MONTANTS', 'LOGIQUE DE STATUT AUTOMATIQUE', 'RÈGLES DE FORMATAGE CSV'],
  'excel lit': ['CSV DE SORTIE ATTENDU', 'MAPPING INTELLIGENT DES COLONNES', 'JURIDICTIONS — LISTE EXACTE', 'GESTION DES CAS COMPLEXES', 'RÈGLES DE FORMATAGE CSV'],
};
const FINS = { json: 'Voici le document :', csv: 'Voici mon fichier :', excel: 'Voici mon fichier Excel :' };

function prompts(ctx) {
  return { json: ctx.SJ_PROMPTS, csv: ctx.SJ_PROMPTS_CSV, excel: ctx.SJ_PROMPTS_EXCEL };
}

test('les dix prompts : rôle, sections dans l’ordre, ligne de fin', () => {
  const { ctx } = chargerEchanges();
  const p = prompts(ctx);
  for (const [nom, sections] of Object.entries(SECTIONS)) {
    const [famille, cle] = nom.split(' ');
    const texte = p[famille][cle];
    assert.ok(texte.startsWith('Tu es un expert'), nom);
    assert.ok(texte.endsWith(FINS[famille]), nom);
    const titres = [...texte.matchAll(/^═{4,} (.+?) ═{4,}$/gm)].map((m) => m[1]);
    assert.deepEqual(titres, sections, nom);
  }
  assert.equal(ctx.window.SJ_PROMPTS, ctx.SJ_PROMPTS);
  assert.ok(ctx.SJ_PROMPTS.all.includes('Si tu peux créer un fichier, rends le JSON sous forme de fichier .json téléchargeable ; sinon affiche uniquement le JSON, sans texte autour.'));
});

test('les exemples JSON des prompts sont lus par l’import, au bon registre', () => {
  const { ctx } = chargerEchanges();
  for (const [cle, type] of [['soc', 'soc'], ['ctr', 'ctr'], ['lit', 'lit'], ['all', null]]) {
    const texte = ctx.SJ_PROMPTS[cle];
    const exemple = texte.split(/^═{4,} EXEMPLE[^\n]*\n/m)[1].split(/\n\n/)[0];
    const d = ctx.sjDeciderImport(ctx.sjLireJSON(exemple));
    assert.equal(d.mode, 'ajouter', cle);
    if (type) assert.equal(d.lot[type].length, 1, cle);
  }
  const lit = ctx.sjLireJSON(ctx.SJ_PROMPTS.lit.split(/EXEMPLE DE SORTIE ═+\n/)[1].split('\n\n')[0])[0];
  assert.equal(lit.events[0].auteur, 'Import IA');
});

test('les lignes de titres des prompts CSV se lisent dans les champs de l’import', async () => {
  const { ctx } = chargerEchanges({}, { elements: { 'csv-result': {} } });
  const attendus = { soc: 'soc', ctr: 'ctr', lit: 'lit' };
  for (const [cle, type] of Object.entries(attendus)) {
    const exemple = ctx.SJ_PROMPTS_CSV[cle].split(/FORMAT CSV DE SORTIE ═+\n/)[1].split('\n\n')[0];
    const table = ctx.parseCSV(exemple);
    assert.equal(ctx.sjTypeCSV(table.headers), type, cle);
    const r = ctx.sjFusionnerCSV(table);
    assert.deepEqual([r.ajoutes, r.majs], [1, 0], cle);
    const tete = ctx.SJ_PROMPTS_EXCEL[cle].split(/CSV DE SORTIE ATTENDU ═+\n/)[1].split('\n')[0];
    assert.equal(tete, exemple.split('\n')[0], cle);
  }
  const l = ctx.DB.lit[0];
  assert.deepEqual([l.ref, l.niv, l.stat, l.risque], ['LTG-001', 'Eleve', 'Actif', '84000']);
});
