// Profils de Zezevovovo : lecture tolérante, clés de stockage, premier démarrage et reprise de
// l'ancienne version, enregistrement, limite de cinq profils, suppression.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirPage, profils, simple } = require('./diligences-profils-commun');
const { attendreQue } = require('./charger');

const VIDE = '{"soc":[],"ctr":[],"lit":[],"cons":[]}';

test('sjRead : valeur, défaut, texte illisible mis de côté', () => {
  const { w, stockage } = ouvrirPage({ bon: '{"a":1}', nul: 'null', casse: 'xx' });
  const defaut = { d: true };
  assert.deepEqual(simple(w.sjRead('bon', defaut)), { a: 1 });
  assert.equal(w.sjRead('absente', defaut), defaut);
  assert.equal(w.sjRead('nul', defaut), defaut);
  assert.equal(w.sjRead('casse', defaut), defaut);
  assert.equal(stockage.getItem('casse-corrompu'), 'xx');
  // Une nouvelle panne de la même clé remplace la copie précédente.
  stockage.setItem('casse', '{oups');
  w.sjRead('casse', defaut);
  assert.equal(stockage.getItem('casse-corrompu'), '{oups');
  assert.equal(stockage.getItem('bon-corrompu'), null);
});

test('sjKey : clé de comparaison', () => {
  const { w } = ouvrirPage();
  const cas = [
    ['En négociation', 'en negociation'],
    ['Clôturé – gagné', 'cloture gagne'],
    ['Cloture - gagne', 'cloture gagne'],
    ['cloture-gagne', 'cloture gagne'],
    ['  A\t—  b ', 'a b'],
    ['Mise\u2011à\u2010jour', 'mise a jour'],
    [null, ''],
    [undefined, ''],
    [42, '42'],
  ];
  for (const [entree, attendu] of cas) assert.equal(w.sjKey(entree), attendu, String(entree));
});

test('état de départ : base de l\'ancienne clé complétée, valeurs illisibles sans panne', () => {
  let { w } = ouvrirPage({ sj1: '{"soc":[{"ref":"SOC-1"}],"lit":"x"}', 'sj1-cnt': '{"s":2,"c":1,"l":1,"k":1}' });
  assert.deepEqual(simple({ soc: w.DB.soc, ctr: w.DB.ctr, lit: w.DB.lit, cons: w.DB.cons }), { soc: [{ ref: 'SOC-1' }], ctr: [], lit: [], cons: [] });
  assert.equal(w.CNT.s, 2);
  ({ w } = ouvrirPage({ sj1: '[1,2]', 'sj1-cnt': 'zz' }));
  assert.deepEqual(simple({ soc: w.DB.soc, ctr: w.DB.ctr, lit: w.DB.lit, cons: w.DB.cons }), JSON.parse(VIDE));
  assert.equal(JSON.stringify(w.CNT), '{"s":1,"c":1,"l":1,"k":1}');
  assert.equal(w.editIdx, -1);
  assert.equal(w.currentLitIdx, -1);
  assert.equal(JSON.stringify(w.sortState), '{"ctr":{"col":null,"dir":1},"lit":{"col":null,"dir":1}}');
  assert.equal(JSON.stringify(w.tags), '{"s":[],"c":[],"l":[],"k":[]}');
  assert.equal(JSON.stringify(w.tlFilter), '{"q":"","type":""}');
  // Les valeurs de départ ne sont pas celles qu'une page modifie.
  w.DB.soc.push(1);
  assert.equal(JSON.stringify(w.sjProfils._PRELOAD_DB), VIDE);
});

test('pfDataKey : noms de l\'ancienne version vers les clés du profil ouvert', () => {
  const { w } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A')) });
  assert.equal(w.pfDataKey('sj1-pins'), 'sj1-pins');   // aucun profil ouvert
  w.pfInit();
  const cas = [['sj1', 'sjp-p1000-data'], ['sj1-cnt', 'sjp-p1000-cnt'], ['sj1-act', 'sjp-p1000-act'],
    ['sj1-pins', 'sjp-p1000-pins'], ['alertes-vues', 'sjp-p1000-alertes-vues']];
  for (const [nom, cle] of cas) assert.equal(w.pfDataKey(nom), cle, nom);
});

test('premier démarrage sans données : « Profil 1 » ouvert sur une base vide', () => {
  const { w, stockage, el } = ouvrirPage();
  const avant = Date.now();
  w.pfInit();
  const liste = JSON.parse(stockage.getItem('sj-profiles'));
  assert.equal(liste.length, 1);
  const p = liste[0];
  assert.match(p.id, /^p\d{13}$/);
  assert.ok(Number(p.id.slice(1)) >= avant);
  assert.deepEqual(p, { id: p.id, name: 'Profil 1', role: 'Juriste', color: '#2E7D52', pin: '' });
  assert.equal(w.sjProfils._pfActive, p.id);
  assert.equal(stockage.getItem('sj-last-pf'), p.id);
  assert.equal(stockage.getItem(`sjp-${p.id}-cnt`), '{"s":1,"c":1,"l":1,"k":1}');
  assert.equal(el('profile-screen').classList.contains('visible'), false);
  assert.equal(el('sbp-name').textContent, 'Profil 1');
  assert.equal(el('sbp-av').textContent, 'P1');
});

test('premier démarrage avec les données de l\'ancienne version : reprises dans « Mon profil »', () => {
  const ancien = '{"soc":[{"ref":"SOC-1","nom":"A"}],"ctr":[],"lit":[],"cons":[]}';
  const { w, stockage } = ouvrirPage({ sj1: ancien, 'sj1-cnt': '{"s":2,"c":1,"l":1,"k":1}', 'sj1-pins': '[]' });
  w.pfInit();
  const [p] = JSON.parse(stockage.getItem('sj-profiles'));
  assert.equal(p.name, 'Mon profil');
  assert.equal(stockage.getItem(`sjp-${p.id}-data`), ancien);
  assert.equal(stockage.getItem(`sjp-${p.id}-pins`), '[]');
  assert.equal(stockage.getItem(`sjp-${p.id}-act`), null);
  assert.equal(JSON.parse(stockage.getItem(`sjp-${p.id}-cnt`)).s, 2);
  for (const k of ['sj1', 'sj1-cnt', 'sj1-act', 'sj1-pins']) assert.equal(stockage.getItem(k), null, k);
  assert.equal(w.DB.soc[0].ref, 'SOC-1');
});

test('premier démarrage avec la base vide de l\'ancienne version : « Profil 1 », sj1 laissé', () => {
  const { w, stockage } = ouvrirPage({ sj1: VIDE });
  w.pfInit();
  assert.equal(JSON.parse(stockage.getItem('sj-profiles'))[0].name, 'Profil 1');
  assert.equal(stockage.getItem('sj1'), VIDE);
});

test('une reprise refusée par le stockage laisse les anciennes clés en place', () => {
  const { w, stockage, alertes } = ouvrirPage({ sj1: '{"soc":[{"ref":"SOC-1"}]}', 'sj1-cnt': '{"s":2}' });
  stockage.refuser((k) => k.endsWith('-cnt'));
  w.pfInit();
  assert.equal(stockage.getItem('sj1'), '{"soc":[{"ref":"SOC-1"}]}');
  assert.equal(stockage.getItem('sj1-cnt'), '{"s":2}');
  const [p] = JSON.parse(stockage.getItem('sj-profiles'));
  assert.equal(stockage.getItem(`sjp-${p.id}-data`), null, 'la copie faite est retirée');
  assert.ok(alertes.length >= 1);
});

test('une liste de profils illisible est gardée avant d\'être remplacée', () => {
  const { w, stockage } = ouvrirPage({ 'sj-profiles': '[{"id":"p1"' });
  w.pfInit();
  assert.equal(stockage.getItem('sj-profiles-corrompu'), '[{"id":"p1"');
  assert.equal(JSON.parse(stockage.getItem('sj-profiles')).length, 1);
});

test('démarrage : un seul profil sans code s\'ouvre, sinon l\'écran des profils', () => {
  const cas = [
    [profils('A'), 'p1000'],
    [profils('A', 'B'), null],
    [[{ ...profils('A')[0], pin: 'hwcoy' }], null],
  ];
  for (const [liste, ouvert] of cas) {
    const { w, el } = ouvrirPage({ 'sj-profiles': JSON.stringify(liste) });
    w.pfInit();
    assert.equal(w.sjProfils._pfActive, ouvert, JSON.stringify(liste));
    assert.equal(el('profile-screen').classList.contains('visible'), ouvert === null);
  }
});

test('écran : carte « Nouveau » sous cinq profils seulement, bouton de suppression dès deux', () => {
  const cas = [
    [['A'], true, 0],
    [['A', 'B'], true, 2],
    [['A', 'B', 'C', 'D'], true, 4],
    [['A', 'B', 'C', 'D', 'E'], false, 5],
  ];
  for (const [noms, nouveau, croix] of cas) {
    const { w, el } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils(...noms)) });
    w.pfRenderScreen();
    const h = el('pf-grid').innerHTML;
    assert.equal(h.includes('pf-card-add'), nouveau, noms.join());
    assert.equal((h.match(/data-pf-del=/g) || []).length, croix, noms.join());
  }
});

test('écran : noms échappés, cadenas pour un profil à code, couleur hors liste remplacée', () => {
  const liste = [
    { id: 'p1', name: '<img src=x onerror=alert(1)>', role: 'R&D', color: 'red;background:url(x)', pin: 'aes' },
    { id: 'p2', name: 'Jean Paul Marie', role: '', color: '#c5963a', pin: '' },
  ];
  const { w, el } = ouvrirPage({ 'sj-profiles': JSON.stringify(liste) });
  w.pfRenderScreen();
  const h = el('pf-grid').innerHTML;
  assert.ok(!h.includes('<img'));
  assert.ok(h.includes('&lt;img src=x onerror=alert(1)&gt;'));
  assert.ok(h.includes('R&amp;D'));
  assert.ok(!h.includes('url(x)'));
  assert.ok(h.includes('background:#5034DC'));
  assert.ok(h.includes('background:#C5963A'));
  assert.equal((h.match(/\u{1F512}/gu) || []).length, 1);
  assert.ok(h.includes('>JP</div>'));
});

test('formulaire : un sixième profil n\'est jamais créé', () => {
  const { w, stockage, el, messages } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A', 'B', 'C', 'D')) });
  w.pfModalOpen(null);
  el('pf-m-name').value = '  Eve  ';
  el('pf-m-role').value = 'Associée';
  w.pfModalSave();
  const liste = JSON.parse(stockage.getItem('sj-profiles'));
  assert.equal(liste.length, 5);
  assert.equal(liste[4].name, 'Eve');
  assert.equal(liste[4].role, 'Associée');
  assert.ok(w.PF_COLORS.includes(liste[4].color));
  assert.equal(el('pf-modal-bg').classList.contains('open'), false);
  w.pfModalOpen(null);
  el('pf-m-name').value = 'Frank';
  w.pfModalSave();
  assert.equal(JSON.parse(stockage.getItem('sj-profiles')).length, 5);
  assert.equal(messages.at(-1)[1], 'err');
});

test('formulaire : nom requis, code de 4 à 8 chiffres', () => {
  const { w, stockage, el, messages } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A')) });
  w.pfModalOpen(null);
  el('pf-m-name').value = '   ';
  w.pfModalSave();
  assert.equal(el('pf-m-name').style.borderColor, 'var(--danger)');
  assert.equal(JSON.parse(stockage.getItem('sj-profiles')).length, 1);
  for (const code of ['123', '123456789', '12a4', '12 34']) {
    el('pf-m-name').value = 'B';
    el('pf-m-pin').value = code;
    w.pfModalSave();
    assert.equal(JSON.parse(stockage.getItem('sj-profiles')).length, 1, code);
    assert.deepEqual(messages.at(-1), ['Le code doit compter 4 à 8 chiffres', 'err'], code);
  }
});

test('persist : rien sans profil ouvert ; CNT et base écrits sinon', () => {
  const { w, stockage } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A', 'B')) });
  w.pfInit();   // deux profils : écran, aucun ouvert
  const avant = JSON.stringify(stockage.m ? [...stockage.m] : []);
  w.DB.soc.push({ ref: 'SOC-1' });
  assert.equal(w.persist(), false);
  assert.equal(JSON.stringify([...stockage.m]), avant);
  w.pfActivate('p1001');
  w.DB.soc.push({ ref: 'SOC-9' });
  w.CNT.s = 10;
  assert.equal(w.persist(), true);
  assert.equal(JSON.parse(stockage.getItem('sjp-p1001-data')).soc[0].ref, 'SOC-9');
  assert.equal(JSON.parse(stockage.getItem('sjp-p1001-cnt')).s, 10);
  assert.equal(stockage.getItem('sjp-p1000-data'), null);
});

test('persist : un stockage qui refuse rend faux et n\'alerte qu\'une fois par rafale', async () => {
  const { w, stockage, alertes } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A')) });
  w.pfInit();
  stockage.refuser((k) => k.startsWith('sjp-'));
  w.DB.soc.push({ ref: 'SOC-1' });
  assert.deepEqual([w.persist(), w.persist(), w.persist()], [false, false, false]);
  assert.equal(alertes.length, 1);
  assert.equal(alertes[0], 'Attention : la dernière modification n\'a PAS été enregistrée, le stockage du navigateur est plein.' +
    '\n\nRetirez des pièces jointes PDF volumineuses, puis exportez une sauvegarde JSON.');
  assert.equal(w.DB.soc.length, 1, 'le changement reste en mémoire');
});

test('ouverture : compteurs illisibles mis de côté puis réécrits', () => {
  const { w, stockage } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A')), 'sjp-p1000-cnt': 'xx' });
  w.pfInit();
  assert.equal(stockage.getItem('sjp-p1000-cnt-corrompu'), 'xx');
  assert.deepEqual(JSON.parse(stockage.getItem('sjp-p1000-cnt')), { s: 1, c: 1, l: 1, k: 1 });
});

test('ouverture : une base chiffrée sans clé n\'est jamais remplacée', () => {
  const env = '{"enc":1,"iv":"AAAAAAAAAAAAAAAA","ct":"AAAA"}';
  const { w, stockage, el, messages } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A', 'B')), 'sjp-p1000-data': env });
  w.pfActivate('p1001');
  assert.equal(w.pfActivate('p1000'), false);
  assert.equal(w.sjProfils._pfActive, null);
  assert.equal(el('profile-screen').classList.contains('visible'), true);
  assert.deepEqual(messages.at(-1), ['Ce profil est chiffré : entrez son code', 'err']);
  assert.equal(w.persist(), false);
  assert.equal(stockage.getItem('sjp-p1000-data'), env);
});

test('ouverture : les étapes suivantes sont faites 50 ms après, une panne n\'arrête pas les autres', async () => {
  const appels = [];
  const { w, stockage } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A')) });
  // Des espions à la place des étapes des autres parties de la page, appelées par leur nom.
  Object.assign(w, {
    renderDash: () => { appels.push('dash'); throw new Error('boum'); },
    renderSoc: undefined, renderCtr: undefined, renderCons: undefined,
    renderLit: () => appels.push('lit'),
    checkNotifs: () => appels.push('notifs'),
    sjRecevoirQuantieme: () => appels.push('boite'),
    sjOuvrirAncre: () => appels.push('ancre'),
  });
  w.pfInit();
  assert.deepEqual(appels, []);
  await attendreQue(() => appels.includes('ancre'), 'la dernière étape');
  assert.deepEqual(appels, ['dash', 'lit', 'notifs', 'boite', 'ancre']);
  assert.match(stockage.getItem('sjp-p1000-alertes-vues'), /^\d{4}-\d{2}-\d{2}$/);
  w.pfActivate('p1000');
  await attendreQue(() => appels.filter((a) => a === 'ancre').length === 2, 'la dernière étape, une seconde fois');
  assert.equal(appels.filter((a) => a === 'notifs').length, 1, 'une vérification par jour');
});

test('suppression : toutes les clés du profil et elles seules, jamais le dernier profil', () => {
  const liste = [{ id: 'p17', name: 'A', pin: '' }, { id: 'p170', name: 'B', pin: '' }];
  const depart = {
    'sj-profiles': JSON.stringify(liste), 'sjp-p17-data': VIDE, 'sjp-p17-cnt': '{}', 'sjp-p17-act': '[]',
    'sjp-p17-pins': '[]', 'sjp-p17-alertes-vues': '2026-12-16', 'sjp-p17-data-corrompu': 'x', 'sjp-p170-data': VIDE,
  };
  const { w, stockage, el, messages, confirmations } = ouvrirPage(depart);
  w.pfActivate('p17');
  w.pfDeleteFromScreen(w.pfAll()[0]);
  assert.deepEqual(confirmations, ['Supprimer le profil "A" et toutes ses données ?']);
  assert.deepEqual([...stockage.m.keys()].filter((k) => k.startsWith('sjp-')), ['sjp-p170-data']);
  assert.deepEqual(simple(w.pfAll().map((p) => p.id)), ['p170']);
  assert.equal(w.sjProfils._pfActive, null);
  assert.equal(el('profile-screen').classList.contains('visible'), true);
  assert.deepEqual(messages.at(-1), ['Profil "A" supprimé', 'ok']);
  // Plus rien n'est écrit, même sous les anciennes clés.
  assert.equal(w.persist(), false);
  assert.equal(stockage.getItem('sj1'), null);
  w.pfDeleteFromScreen(w.pfAll()[0]);
  assert.deepEqual(messages.at(-1), ['Impossible de supprimer le dernier profil', 'err']);
  assert.equal(w.pfAll().length, 1);
});

test('suppression refusée à la confirmation : rien ne change', () => {
  const { w, stockage } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A', 'B')), 'sjp-p1000-data': VIDE },
    { confirmer: false });
  w.pfDeleteFromScreen(w.pfAll()[0]);
  assert.equal(w.pfAll().length, 2);
  assert.equal(stockage.getItem('sjp-p1000-data'), VIDE);
});
