// Recherche de Zezevovovo : texte cherché, score, ordre des résultats, surlignage littéral.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { chargerDiligences } = require('./diligences-charger');

const p = chargerDiligences();
if (typeof p.esc !== 'function') {
  p.esc = (v) => String(v ?? '').replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;').replace(/'/g, '&#39;');
}

test('texte cherché : valeurs de premier niveau, listes de textes jointes, fiches imbriquées ignorées', () => {
  const r = { ref: 'LIT-0001', obj: 'Vente', tacite: false, val: 12, tags: ['a', 'b'],
    events: [{ desc: 'objection' }], expert: { nom: 'X' }, vide: null };
  assert.equal(p.sjTexteRecherche(r), 'lit-0001 vente false 12 a,b');
});

test('score : points de la référence, du nom, du statut, des étiquettes et des occurrences', () => {
  const cas = [ // fiche, requête, score
    [{ ref: 'CTR-0001', titre: 'Bail Lyon', type: 'Bail commercial', partie: 'SCI Lyon', stat: 'En cours', tags: ['lyon'] }, 'lyon', 16],
    [{ ref: 'CTR-0002', titre: 'Fourniture', notes: 'livraison à Lyon' }, 'lyon', 1],
    [{ ref: 'LIT-0003', obj: 'Impayé', events: [{ desc: 'objet' }] }, 'ob', 0],
    [{ ref: 'LIT-0004', obj: 'Vente (lot 2)' }, '(lot', 9],
    [{ ref: 'LIT-0005', obj: 'Vente' }, 'lit-00', 11],
    [{ ref: 'SOC-1', nom: 'Alpha', titre: undefined }, 'alpha', 9],
    [{ ref: 'CONS-0001', obj: 'Question', stat: 'En cours' }, 'cours', 5],
    [{ ref: 'X', nom: 'Société Générale' }, 'societe', 0],
    [{ ref: 'X', nom: 'aaaa' }, 'aa', 10],
  ];
  for (const [r, q, attendu] of cas) assert.equal(p.sjScoreRecherche(r, q), attendu, `${JSON.stringify(r)} / ${q}`);
});

test('résultats : sections dans l\'ordre fixé, score décroissant, égalités dans l\'ordre du registre', () => {
  const db = {
    soc: [{ ref: 'SOC-1', nom: 'Lit & Co' }],
    ctr: [{ ref: 'CTR-0001', titre: 'Bail' }],
    lit: [{ ref: 'LIT-0001', obj: 'A' }, { ref: 'LIT-0002', obj: 'B', adv: 'lit-00 lit-00' }, { ref: 'LIT-0003', obj: 'C' }],
    cons: [],
  };
  const r = p.sjResultatsRecherche(db, 'lit', 'all');
  assert.deepEqual(Array.from(r, (s) => s.section.reg), ['lit', 'soc']);
  assert.deepEqual(Array.from(r[0].resultats, (x) => x.r.ref), ['LIT-0002', 'LIT-0001', 'LIT-0003']);
  assert.deepEqual(Array.from(p.sjResultatsRecherche(db, 'lit', 'soc'), (s) => s.section.reg), ['soc']);
  assert.equal(p.sjResultatsRecherche(db, 'zzz', 'all').length, 0);
});

test('surlignage : requête prise littéralement, morceaux échappés, valeur vide en tiret', () => {
  const cas = [
    ['A&B', 'amp', 'A&amp;B'],
    ['Vente (lot 2)', '(lot', 'Vente <mark>(lot</mark> 2)'],
    ['Lyon et LYON', 'lyon', '<mark>Lyon</mark> et <mark>LYON</mark>'],
    ['<b>x</b>', 'b', '&lt;<mark>b</mark>&gt;x&lt;/<mark>b</mark>&gt;'],
    ['', 'x', '—'],
  ];
  for (const [texte, q, attendu] of cas) {
    const m = String(p.sjInterne._regSurligner(texte, q)).replace(/<mark[^>]*>/g, '<mark>');
    assert.equal(m, attendu, `${texte} / ${q}`);
  }
});
