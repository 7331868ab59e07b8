// Conflits d'intérêts, passerelle Dodevozez (départ, boîte aux lettres), questions pour les IA.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { chargerDiligences } = require('./diligences-charger');
const { attendreQue } = require('./charger');

const simple = (x) => JSON.parse(JSON.stringify(x));
const sjKey = (v) => String(v == null ? '' : v).normalize('NFD').replace(/[\u0300-\u036f]/g, '')
  .replace(/[-–—]/g, ' ').replace(/\s+/g, ' ').trim().toLowerCase();

function page({ stockage, soc = [], ctr = [], lit = [] } = {}) {
  const P = chargerDiligences({ stockage });
  P.sjProfils._pfActive = 'p1';
  const journal = { messages: [], enregistrements: 0 };
  Object.assign(P, {
    DB: { soc, ctr, lit, cons: [] },
    currentLitIdx: 0,
    sjKey,
    sjRead: (cle, defaut) => { try { const v = P.localStorage.getItem(cle); return v === null ? defaut : JSON.parse(v); } catch (e) { return defaut; } },
    persist: () => { journal.enregistrements++; return true; },
    toast: (m, t) => journal.messages.push((t === 'err' ? '!' : '') + m),
    esc: (v) => String(v == null ? '' : v),
    fmtDate: (s) => { const p = String(s || '').split('-'); return p.length === 3 ? `${p[2]}/${p[1]}/${p[0]}` : s || '–'; },
  });
  return { P, journal };
}

test('noms aplatis', () => {
  const { P } = page();
  for (const [nom, plat] of [['SARL Atelier Nova & Cie', 'atelier nova'], ['Atelier Nova SAS', 'atelier nova'], ['Le Lys', 'lys'],
    ['Société Générale d’Équipement', 'generale equipement'], ['L\'Oréal-Paris', 'oreal paris'], ['', ''], ['M. et Mme Dupont', 'dupont']]) {
    assert.equal(P.sjNomPlat(nom), plat, nom);
  }
});

test('conflits : sociétés clientes puis clients des contrats', () => {
  const cas = [ // adversaire, client, conflit ?
    ['SARL Atelier Nova & Cie', 'Atelier Nova SAS', true],
    ['Nova', 'Nova Outillage', true],
    ['Novo', 'Nova Outillage', false],
    ['Le Lys', 'Lys', true],
    ['Le Lys', 'Lyse Conseil', false],
    ['AB', 'AB', false],
    ['Dupont & Martin', 'Martin Dupont SARL', true],
    ['Dupont Martin Durand', 'Martin Dupont', true],
    ['Dupont Martin', 'Martin Durand Dupont', true],
    ['Dupont Frères', 'Dupont Martin', false],
  ];
  for (const [adv, client, conflit] of cas) {
    const { P } = page({ soc: [{ ref: 'SOC-1', nom: client }] });
    assert.equal(P.sjConflits(adv).length > 0, conflit, `${adv} / ${client}`);
  }
  const { P } = page({ soc: [{ ref: 'SOC-1', nom: 'Atelier Nova SAS' }, { nom: 'Atelier Nova' }],
    ctr: [{ ref: 'CTR-0003', soc: 'Nova Atelier' }, { ref: 'CTR-0004', soc: '' }] });
  assert.deepEqual(simple(P.sjConflits('SARL Atelier Nova & Cie')), [
    'la société cliente SOC-1 « Atelier Nova SAS »', 'le client du contrat CTR-0003 « Nova Atelier »']);
});

test('date de départ envoyée à Dodevozez', () => {
  const { P } = page();
  assert.equal(P.sjDepartQuantieme({ date: '2024-06-01', events: [{ type: 'Assignation', date: '2025-03-01' }, { type: 'Assignation', date: '2025-01-15' }, { type: 'Audience', date: '2024-01-01' }] }), '2025-01-15');
  assert.equal(P.sjDepartQuantieme({ date: '2024-06-01', events: [{ type: 'Assignation', date: '' }] }), '2024-06-01');
  assert.equal(P.sjDepartQuantieme({ events: [] }), P.sjAujourdhui());
  const l = { ref: 'LIT 1&2', date: '2024-06-01' };
  const { P: Q } = page({ lit: [l] });
  Q.location = { href: '' };
  Q.sjVersQuantieme();
  assert.equal(Q.location.href, 'quantieme.html?sjpf=p1&sjlit=LIT%201%262&depart=2024-06-01');
});

test('boîte de Dodevozez : versée dans le profil ouvert, sans doublons', async () => {
  const ev = (date, desc) => ({ date, type: 'Audience', desc, source: 'quantieme' });
  const boite = [
    { pf: 'p1', lit: 'LIT-0001', procedure: 'Appel civil', events: [ev('2026-02-01', 'a'), ev('2026-03-01', 'b'), ev('2026-04-01', 'c')] },
    { pf: 'p2', lit: 'LIT-0001', procedure: 'Autre', events: [ev('2026-02-01', 'x')] },
    { pf: '', lit: 'LIT-0009', procedure: 'Référé', events: [ev('2026-02-02', 'y')] },
  ];
  const lit = [{ ref: 'LIT-0001', events: [ev('2026-02-01', 'a')], hist: [] }];
  const { P, journal } = page({ stockage: { 'sj-boite-quantieme': JSON.stringify(boite) }, lit });
  P.sjRecevoirQuantieme();
  assert.deepEqual(simple(lit[0].events.map((e) => e.desc)), ['a', 'b', 'c']);
  assert.equal(lit[0].hist[0].txt, 'Échéances calculées par Dodevozez : Appel civil');
  assert.equal(lit[0].hist[0].type, 'add');
  assert.deepEqual(simple(JSON.parse(P.localStorage.getItem('sj-boite-quantieme'))), [boite[1]]);
  assert.equal(journal.enregistrements, 1);
  await attendreQue(() => journal.messages.length >= 2, 'les deux messages');
  assert.deepEqual(journal.messages, ['!Litige LIT-0009 introuvable : échéances de Dodevozez ignorées', '2 échéance(s) de Dodevozez versée(s) dans LIT-0001']);

  // Le même envoi une seconde fois : rien n'est ajouté, l'historique est tout de même complété.
  P.localStorage.setItem('sj-boite-quantieme', JSON.stringify([boite[0]]));
  journal.messages.length = 0;
  P.sjRecevoirQuantieme();
  assert.equal(lit[0].events.length, 3);
  assert.equal(lit[0].hist.length, 2);
  assert.equal(journal.enregistrements, 1);
  await attendreQue(() => journal.messages.length, 'le message');
  assert.deepEqual(journal.messages, ['Ces échéances figuraient déjà dans LIT-0001']);
  assert.equal(P.localStorage.getItem('sj-boite-quantieme'), '[]');
});

test('boîte vide ou illisible : rien ne change', () => {
  for (const brut of [undefined, '[]', '{"pas":"une liste"}', 'illisible']) {
    const stockage = brut === undefined ? {} : { 'sj-boite-quantieme': brut };
    const { P, journal } = page({ stockage, lit: [{ ref: 'LIT-0001', events: [] }] });
    P.sjRecevoirQuantieme();
    assert.equal(journal.enregistrements, 0, String(brut));
    assert.equal(P.localStorage.getItem('sj-boite-quantieme'), brut === undefined ? null : brut);
  }
});

test('questions pour les IA', () => {
  const { P } = page();
  const l = { ref: 'LIT-0001', obj: 'Impayés', adv: 'Dupont', jur: '', niv: 'Modere', risque: '15000', notes: 'x'.repeat(320),
    events: [{ type: 'Assignation', date: '2025-01-15', desc: 'TJ' }, { type: 'Autre', date: '' }] };
  assert.equal(P.sjQuestionPerplexity(l),
    'Je suis juriste et j’analyse le litige suivant. Objet : Impayés. Adversaire : Dupont. Juridiction : N/A. Niveau de risque : Modere. ' +
    'Risque financier : 15000 EUR. Étapes de procédure : Assignation (2025-01-15): TJ, Autre. Notes : ' + 'x'.repeat(320) + '. ' +
    'Quels sont les fondements juridiques applicables en droit français, les risques principaux, la stratégie recommandée et la jurisprudence pertinente ?');
  assert.ok(P.sjQuestionPerplexity({}).includes('Risque financier : N/A. Quels'));
  const c = P.sjQuestionCopilot({ ...l, events: Array.from({ length: 7 }, (_, k) => ({ type: 'T' + k, date: '2025-01-0' + (k + 1), desc: 'd'.repeat(100) })) });
  assert.ok(c.startsWith('Analyse juridique - LIT-0001 --- Objet: Impayés | Adversaire: Dupont | Juridiction: N/A | Risque: 15\u00a0000 € | Niveau: Modere --- Événements: T2 (03/01/2025): ' + 'd'.repeat(80) + ' | T3'));
  assert.ok(c.includes('Notes: ' + 'x'.repeat(300) + ' --- Question : '));
  assert.ok(!c.includes('T1 ('));
});
