// The self-contained page's data declarations and the reset of the open profile's data.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('vm');
const { chargerEchanges } = require('./diligences-echanges-commun');
const { egal } = require('./diligences-charger');

const PAGE = '<script>\nvar x = 1;\nvar _PRELOAD_DB  = {"soc":[],"ctr":[],"lit":[],"cons":[]};\nvar _PRELOAD_CNT = {"s":1,"c":1,"l":1,"k":1};\n</script><p>fin</p>';

// What a browser's script element would run: the text up to the first "</script", evaluated.
function preloads(html) {
  const corps = html.slice(html.indexOf('<script>') + 8, html.toLowerCase().indexOf('</script'));
  assert.ok(!corps.includes('<!--'), 'aucun commentaire HTML dans le script');
  const c = vm.createContext({});
  vm.runInContext(corps, c);
  return [c._PRELOAD_DB, c._PRELOAD_CNT];
}

test('les données d’une page autonome ne peuvent ni fermer le script ni se perdre à la réexportation', () => {
  const { ctx } = chargerEchanges();
  const base = { soc: [], ctr: [], cons: [], lit: [{ ref: 'LIT-0001', obj: '</script><script>alert(1)</script>', adv: '<!--<script>', notes: "prix $& et $' et $1 \u2028 fin" }] };
  const cnt = { s: 1, c: 1, l: 2, k: 1 };
  const une = ctx.sjRemplacerPreload(PAGE, base, cnt);
  assert.ok(une.endsWith('</script><p>fin</p>'));
  egal(preloads(une), [base, cnt]);
  // Une page déjà autonome se réexporte : les deux lignes sont retrouvées entières.
  const base2 = { ...base, soc: [{ ref: 'SOC-1', nom: 'A;B' }] };
  const deux = ctx.sjRemplacerPreload(une, base2, { ...cnt, s: 2 });
  egal(preloads(deux), [base2, { ...cnt, s: 2 }]);
  assert.equal(deux.split('\n').length, PAGE.split('\n').length);
  assert.equal(ctx.sjRemplacerPreload('<p>sans déclarations</p>', base, cnt), null);
  // Une déclaration écrite autrement (un espace, un objet littéral) est récrite sous la forme attendue.
  const autre = PAGE.replace(/var _PRELOAD_DB {2}= .*;/, 'var _PRELOAD_DB = { soc: [], ctr: [], lit: [], cons: [] };');
  const trois = ctx.sjRemplacerPreload(autre, base, cnt);
  assert.ok(trois.includes('\nvar _PRELOAD_DB  = {"soc":[]'));
  egal(preloads(trois), [base, cnt]);
  // Le mot qui déclare reste celui de la page : const dans celle d'aujourd'hui, var dans les anciennes.
  const quatre = ctx.sjRemplacerPreload(PAGE.replace(/\nvar _PRELOAD/g, '\nconst _PRELOAD'), base, cnt);
  assert.ok(quatre.includes('\nconst _PRELOAD_DB  = {"soc":[]') && quatre.includes('\nconst _PRELOAD_CNT = {"s":1'));
});

test('la réinitialisation demande deux fois, puis vide base et compteurs ; les épingles restent', () => {
  for (const [reponses, vide] of [[[false], false], [[true, false], false], [[true, true], true]]) {
    const questions = [];
    const db = { soc: [{ ref: 'SOC-1', nom: 'A' }], ctr: [], lit: [{ ref: 'LIT-0001', obj: 'L' }], cons: [], modeles: [1] };
    const { ctx, messages } = chargerEchanges({ db, cnt: { s: 2, c: 1, l: 2, k: 1 }, pins: ['LIT-0001'] },
      { globals: { confirm: (q) => { questions.push(q); return reponses[questions.length - 1]; } } });
    let page = '';
    ctx.goPage = (p) => { page = p; };
    ctx.renderSoc = () => { throw new Error('panne'); };
    let tableau = 0;
    ctx.renderDash = () => { tableau++; };
    assert.equal(ctx.sjReinitialiser(), vide);
    egal(questions, ['Réinitialiser TOUTES les données ? Cette action est irréversible.', 'Confirmez-vous la reinitialisation complete ?'].slice(0, reponses.length));
    if (!vide) {
      egal(ctx.DB, db);
      assert.equal(ctx.localStorage.getItem('sjp-p1-data'), null);
      continue;
    }
    assert.equal(ctx.localStorage.getItem('sjp-p1-data'), '{"soc":[],"ctr":[],"lit":[],"cons":[]}');
    assert.equal(ctx.localStorage.getItem('sjp-p1-cnt'), '{"s":1,"c":1,"l":1,"k":1}');
    assert.equal(ctx.localStorage.getItem('sjp-p1-pins'), '["LIT-0001"]');
    egal([tableau, page, messages], [1, 'dashboard', [['Données réinitialisées', 'err']]]);
  }
});
