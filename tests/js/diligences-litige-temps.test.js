// Temps et honoraires : durées, montants, chronomètre, taux par défaut, relevé d'honoraires.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { chargerDiligences } = require('./diligences-charger');

const NBSP = '\u00a0';

function page(lit, elements = {}) {
  const P = chargerDiligences({ elements });
  P.sjProfils._pfActive = 'p1';
  const journal = { messages: [], enregistrements: 0 };
  Object.assign(P, {
    DB: { soc: [{ ref: 'SOC-1', nom: 'Atelier Nova', adresse: '3 rue Haute' }], ctr: [{ ref: 'CTR-0001', titre: 'Maintenance', soc: 'SOC-1' }], lit, cons: [] },
    currentLitIdx: 0,
    pfAll: () => [{ id: 'p1', name: 'Me Durand', role: 'Avocate' }],
    persist: () => { journal.enregistrements++; return true; },
    toast: (m, t) => journal.messages.push((t === 'err' ? '!' : '') + m),
    esc: (v) => String(v == null ? '' : v).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;'),
    fmtDate: (s) => { const p = String(s || '').split('-'); return p.length === 3 ? `${p[2]}/${p[1]}/${p[0]}` : s || '–'; },
    confirm: () => true,
  });
  return { P, journal };
}

test('durées écrites à la main', () => {
  const { P } = page([]);
  const cas = [['1h30', 90], ['1 h', 60], ['45min', 45], ['1:15', 75], ['0,75', 45], ['1.5h', 90], ['1h05', 65], ['1h5', 65],
    ['90', 5400], ['2,5', 150], ['45 m', 45], ['1h30min', 90], ['1H75', 135], ['2 mn', 2], ['h30', 0], ['abc', 0], ['', 0], ['1:5', 65], ['1:234', 0]];
  for (const [texte, min] of cas) assert.equal(P.tpsDuree(texte), min, texte);
  for (const [min, texte] of [[0, '0 h 00'], [65, '1 h 05'], [135, '2 h 15'], [600, '10 h 00']]) assert.equal(P.tpsFormat(min), texte);
});

test('montants en euros et dates longues', () => {
  const { P } = page([]);
  const cas = [[337.5, '337,50 €'], [1500, `1${NBSP}500,00 €`], [1234567.891, `1${NBSP}234${NBSP}567,89 €`], [0, '0,00 €'], ['abc', '0,00 €'], [undefined, '0,00 €'], [2.005, '2,01 €']];
  for (const [n, texte] of cas) assert.equal(P.sjEuros(n), texte, String(n));
  assert.equal(P.sjDateLongue('2026-03-05'), '5 mars 2026');
  assert.equal(P.sjDateLongue('2026-12-31'), '31 décembre 2026');
  assert.equal(P.sjDateLongue('05/03/2026'), '05/03/2026');
  assert.equal(P.sjDateLongue(''), '');
  assert.match(P.sjAujourdhui(), /^\d{4}-\d{2}-\d{2}$/);
});

test('totaux : 2 h 15 à 150 € HT, TVA 20 %', () => {
  const l = { ref: 'LIT-0001', taux: 150, tva: 20, temps: [{ id: 'a', date: '2026-01-05', min: 90, desc: 'Rédaction' }, { id: 'b', date: '2026-01-02', min: 45, desc: 'RDV' }] };
  const { P, journal } = page([l]);
  const t = P.tpsTotaux(l);
  assert.deepEqual([t.min, t.ht, t.tva, t.ttc], [135, 337.5, 67.5, 405]);
  P.sjInterne._tpsReporter();
  assert.equal(l.honoraires, '338');
  assert.equal(journal.messages.at(-1), 'Honoraires engagés : 338,00 € HT');
});

test('relevé d’honoraires : lignes du plus ancien au plus récent, totaux qui s’additionnent', () => {
  const l = { ref: 'LIT-0001', obj: 'Impayés', adv: 'Dupont', ctr: 'CTR-0001', jur: 'TJ Lyon', rg: '24/00012', taux: 150, tva: 20,
    temps: [{ id: 'a', date: '2026-01-05', min: 90, desc: 'Rédaction' }, { id: 'b', date: '2026-01-02', min: 45, desc: 'RDV' }] };
  const { P } = page([l]);
  const html = String(P.sjInterne._tpsReleveCorps(l));
  const texte = html.replace(/<br>/g, '\n').replace(/<\/t[dh]>/g, '|').replace(/<[^>]+>/g, '');
  assert.ok(texte.includes('Me Durand — Avocate'));
  assert.ok(texte.includes('Impayés — contre Dupont\nClient : Atelier Nova · TJ Lyon · RG 24/00012'));
  assert.ok(texte.indexOf('RDV') < texte.indexOf('Rédaction'), 'le plus ancien d’abord');
  assert.ok(texte.includes('Total (2 h 15 à 150,00 € HT / h)|337,50 €|'));
  assert.ok(texte.includes('TVA 20 %|67,50 €|'));
  assert.ok(texte.includes('Total TTC|405,00 €|'));
  assert.equal(P.sjInterne._tpsReleveCorps({ temps: [] }), null);
  assert.ok(texte.includes('Montants arrondis au centime ligne par ligne ; total HT = somme des lignes ; TVA calculée sur le total HT et arrondie au centime ; TTC = HT + TVA.'));
  // Chaque ligne au centime, HT = somme des lignes, TVA sur le HT, TTC = HT + TVA.
  const cas = [ // taux, TVA, minutes des lignes, HT, TVA, TTC
    [187.5, 20, [67, 67, 67], '628,14 €', '125,63 €', '753,77 €'], // lignes de 209,375 € : 3 × 209,38
    [95, 10, [2], '3,17 €', '0,32 €', '3,49 €'],
    [150, 20, [1, 1, 1], '7,50 €', '1,50 €', '9,00 €'],
    [100, 5.5, [1, 1, 1], '5,01 €', '0,28 €', '5,29 €'], // 1,666… → 1,67 par ligne (et non 5,00 au total)
    [80, 20, [10, 20], '40,00 €', '8,00 €', '48,00 €'],
  ];
  for (const [taux, tva, minutes, ht, tv, ttc] of cas) {
    const l = { ref: 'LIT-0009', obj: 'x', taux, tva, temps: minutes.map((min, i) => ({ id: 'e' + i, date: '2026-01-0' + (i + 1), min, desc: 'L' + i })) };
    const m = P.tpsTotaux(l);
    assert.deepEqual([P.sjEuros(m.ht), P.sjEuros(m.tva), P.sjEuros(m.ttc)], [ht, tv, ttc], JSON.stringify([taux, tva, minutes]));
    // Les lignes imprimées s'additionnent au total HT imprimé.
    const montants = [...String(P.sjInterne._tpsReleveCorps(l)).matchAll(/<td class="n">([^<]*€)<\/td><\/tr>/g)].map((x) => x[1]);
    const centimes = (t) => Math.round(parseFloat(t.replace(/[\s\u00a0€]/g, '').replace(',', '.')) * 100);
    const lignes = montants.slice(0, minutes.length);
    assert.equal(lignes.reduce((a, t) => a + centimes(t), 0), centimes(montants[minutes.length]), 'lignes = total HT ' + lignes.join(' + '));
    assert.equal(centimes(montants[minutes.length]) + centimes(montants[minutes.length + 1]), centimes(montants[minutes.length + 2]), 'HT + TVA = TTC');
  }
  assert.equal(P.tpsTva({ tva: 5.5 }).toLocaleString('fr-FR'), '5,5');
});

test('taux et TVA : ceux du litige, sinon ceux du cabinet', () => {
  const x = { ref: 'LIT-0001', temps: [{ min: 60 }] }, y = { ref: 'LIT-0002', temps: [{ min: 60 }] }, z = { ref: 'LIT-0003', taux: 0, temps: [{ min: 60 }] };
  const { P } = page([x, y, z], { 'tps-taux': { value: '120' }, 'tps-tva': { value: '' } });
  assert.deepEqual(JSON.parse(JSON.stringify(P.sjParametres())), { taux: 0, tva: 20, ville: '' });
  assert.equal(P.tpsTaux(y), 0);
  P.sjInterne._tpsReglage('taux', 'tps-taux');
  assert.equal(x.taux, 120);
  assert.equal(P.DB.parametres.taux, 120);
  assert.equal(P.sjEuros(P.tpsTotaux(y).ht), '120,00 €', 'un litige sans taux prend celui du cabinet');
  assert.equal(P.tpsTotaux(z).ht, 0, 'un 0 enregistré reste le taux du litige');
  P.sjInterne._tpsReglage('tva', 'tps-tva');
  assert.equal(x.tva, '');
  assert.equal(P.tpsTva(x), 20);
  P.DB.parametres.taux = 'abc';
  assert.equal(P.tpsTaux(y), 0);
});

test('chronomètre : minutes arrondies, au moins une, un seul par profil', () => {
  const a = { ref: 'LIT-0001' }, b = { ref: 'LIT-0002' };
  const { P, journal } = page([a, b], { 'tps-desc': { value: '' } });
  const desc = P.document.getElementById('tps-desc');
  for (const [secondes, minutes] of [[20, 1], [89, 1], [90, 2], [3600, 60]]) {
    const l = { chrono: { debut: Date.now() - secondes * 1000 } };
    assert.equal(P.tpsArreter(l), minutes, `${secondes} s`);
    assert.equal(l.temps[0].min, minutes);
    assert.ok(!('chrono' in l));
  }
  assert.equal(P.tpsChronoTexte({}), '00:00:00');
  assert.equal(P.tpsChronoTexte({ chrono: { debut: Date.now() - 3723000 } }), '01:02:03');
  // A tourne ; démarrer B l'arrête et lui inscrit le texte du champ.
  desc.value = 'Conclusions';
  a.chrono = { debut: Date.now() - 5 * 60000 };
  P.currentLitIdx = 1;
  P.sjInterne._tpsDemarrerArreter();
  assert.ok(!a.chrono && b.chrono);
  assert.deepEqual([a.temps[0].min, a.temps[0].desc], [5, 'Conclusions']);
  assert.match(a.temps[0].id, /^t[0-9a-z]+$/);
  b.chrono.debut -= 89000;
  desc.value = '';
  P.sjInterne._tpsDemarrerArreter();
  assert.equal(journal.messages.at(-1), '0 h 01 ajoutées au dossier LIT-0002');
  assert.equal(b.temps[0].desc, 'Temps chronométré');
});

test('saisie à la main', () => {
  const l = { ref: 'LIT-0001' };
  const { P, journal } = page([l], { 'tps-duree': { value: 'h30' }, 'tps-desc': { value: '' }, 'tps-date': { value: '' } });
  const champs = { 'tps-duree': P.document.getElementById('tps-duree') };
  P.sjInterne._tpsAjouterSaisie();
  assert.equal(journal.messages.at(-1), '!Durée non reconnue : écrivez par ex. 1h30, 45min ou 0,5');
  assert.equal(l.temps, undefined);
  champs['tps-duree'].value = '1h30';
  P.sjInterne._tpsAjouterSaisie();
  assert.deepEqual([l.temps[0].min, l.temps[0].desc, l.temps[0].date], [90, 'Diligence', P.sjAujourdhui()]);
  assert.equal(champs['tps-duree'].value, '');
});

test('client d’un litige : la société du contrat lié', () => {
  const { P } = page([]);
  P.DB.ctr.push({ ref: 'CTR-0002', titre: 'Vente', soc: 'Client inconnu' });
  const cas = [
    [{ ctr: 'CTR-0001' }, ['Atelier Nova', '3 rue Haute', 'CTR-0001']],
    [{ ctr: 'CTR-0002' }, ['Client inconnu', '', 'CTR-0002']],
    [{ ctr: '' }, ['', '', null]],
    [{ ctr: 'CTR-9999' }, ['', '', null]],
  ];
  for (const [l, [nom, adresse, contrat]] of cas) {
    const c = P.sjClientDe(l);
    assert.deepEqual([c.nom, c.adresse, c.contrat ? c.contrat.ref : null], [nom, adresse, contrat], JSON.stringify(l));
  }
});
