// Script hidden in outside text, in Chromium: every import door of Zezevovovo refuses a date field
// holding markup, and data holding markup in every field (as an older version may have stored it)
// is drawn as text on every page, card, detail window, the case file, the report and the palette.
// A payload that ran would set window.__pwned.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { if (nav) await nav.fermer(); });

const PIEGES = [
  '<img src=x onerror="window.__pwned=(window.__pwned||[]).concat(1)">',
  '"><svg onload="window.__pwned=(window.__pwned||[]).concat(2)">',
  "'><img src=x onerror='window.__pwned=(window.__pwned||[]).concat(3)'>",
];
const PROFIL = { id: 'p1', name: 'Essai', role: 'Juriste', color: '#2E7D52', pin: '' };
const SAINE = {
  soc: [{ ref: 'SOC-1', nom: 'Gardée', pays: 'France', stat: 'Active', tags: [] }],
  ctr: [{ ref: 'CTR-0001', titre: 'Bail', soc: 'SOC-1', debut: '2026-01-01', fin: '2026-06-30', stat: 'En cours', tags: [] }],
  lit: [{ ref: 'LIT-0001', obj: 'Impayé', adv: 'ACME', niv: 'Modere', stat: 'Actif', date: '2026-01-15', tags: [], events: [] }],
  cons: [],
};

async function ouvrir(db) {
  const page = await nav.nouvellePage();
  await page.clock.setFixedTime(new Date('2026-03-02T10:00:00'));
  const cnt = { s: db.soc.length + 1, c: db.ctr.length + 1, l: db.lit.length + 1, k: db.cons.length + 1 };
  await page.addInitScript((s) => {
    if (sessionStorage.getItem('seme')) return;
    sessionStorage.setItem('seme', '1');
    localStorage.clear();
    for (const [k, v] of Object.entries(s)) localStorage.setItem(k, v);
  }, { 'sj-profiles': JSON.stringify([PROFIL]), 'sjp-p1-data': JSON.stringify(db), 'sjp-p1-cnt': JSON.stringify(cnt) });
  page.on('dialog', (d) => d.accept());
  await page.goto(nav.base + 'diligences.html');
  await page.waitForFunction(() => window.sjProfils?._pfActive === 'p1');
  await page.evaluate(() => {
    window.__messages = [];
    const montrer = window.toast;
    window.toast = (m, t) => { window.__messages.push([String(m), t || 'ok']); return montrer(m, t); };
  });
  return page;
}

// Nothing ran, and no element carries a handler from the data.
async function rienNAEteExecute(page, ou) {
  // Chaque image a fini de charger ou d'échouer, et le tour d'après a passé : ses onerror ont joué.
  await page.waitForFunction(() => [...document.images].every((i) => i.complete));
  await page.evaluate(() => new Promise((r) => setTimeout(r, 0)));
  const etat = await page.evaluate(() => ({
    pwned: window.__pwned || null,
    actifs: [...document.querySelectorAll('*')].filter((e) => [...e.attributes].some((a) => /^on/i.test(a.name) &&
      /__pwned/.test(a.value))).map((e) => e.outerHTML.slice(0, 120)),
  }));
  assert.deepEqual(etat, { pwned: null, actifs: [] }, ou);
}

const deposer = (page, zone, nom, texte) => page.evaluate(([z, n, t]) => {
  const dt = new DataTransfer();
  dt.items.add(new File([t], n));
  document.getElementById(z).dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
}, [zone, nom, texte]);

test('chaque porte d’import refuse une date piégée, sans rien changer ni rien exécuter', async () => {
  const page = await ouvrir(SAINE);
  await page.evaluate(() => goPage('donnees'));
  const avant = await page.evaluate(() => localStorage.getItem('sjp-p1-data'));
  // [registre, enregistrement, chemin du champ]
  const champs = [
    ['ctr', { titre: 'T' }, ['debut']], ['ctr', { titre: 'T' }, ['fin']],
    ['lit', { obj: 'L' }, ['date']], ['lit', { obj: 'L' }, ['date_dec']], ['lit', { obj: 'L' }, ['aud']],
    ['lit', { obj: 'L', events: [{ type: 'Audience' }] }, ['events', 0, 'date']],
    ['lit', { obj: 'L', temps: [{ min: 30 }] }, ['temps', 0, 'date']],
    ['cons', { obj: 'Q', dem: 'D' }, ['date']],
  ];
  const avec = (rec, chemin, v) => {
    const r = JSON.parse(JSON.stringify(rec));
    let o = r;
    for (const k of chemin.slice(0, -1)) o = o[k];
    o[chemin[chemin.length - 1]] = v;
    return r;
  };
  for (const piege of PIEGES) {
    for (const [reg, rec, chemin] of champs) {
      const r = avec(rec, chemin, piege);
      const ou = `${reg}.${chemin.join('.')} ${piege}`;
      // Sauvegarde déposée, réponse d'IA collée en objet et en liste.
      await page.evaluate(() => { window.__messages = []; });
      await deposer(page, 'json-dropzone', 'copie.json', JSON.stringify({ db: { soc: [], ctr: [], lit: [], cons: [], [reg]: [r] } }));
      await page.waitForFunction(() => window.__messages.length === 1);
      for (const valeur of [{ [reg]: [r] }, [r]]) {
        await page.evaluate((t) => {
          document.getElementById('json-paste').value = t;
          document.getElementById('btn-json-verifier').click();
        }, JSON.stringify(valeur));
      }
      const msgs = await page.evaluate(() => window.__messages);
      assert.equal(msgs.length, 3, ou);
      for (const [m, type] of msgs) {
        assert.equal(type, 'err', ou);
        assert.match(m, /^JSON invalide : date non valide \(/, ou);
      }
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('import-confirm')).display), 'none', ou);
    }
    // CSV de contrats et de litiges, par leurs colonnes de date.
    const csv = [
      'titre;debut;fin\nBail;2026-01-01;"' + piege.replace(/"/g, '""') + '"',
      'titre;debut;fin\nBail;"' + piege.replace(/"/g, '""') + '";2026-01-01',
      'Objet;Adversaire;Date\nL;X;"' + piege.replace(/"/g, '""') + '"',
      'Objet;Adversaire;Audience\nL;X;"' + piege.replace(/"/g, '""') + '"',
    ];
    for (const texte of csv) {
      await deposer(page, 'csv-dropzone', 'import.csv', texte);
      await page.waitForFunction(() => /^Erreur : date non valide/.test(document.getElementById('csv-result').textContent));
      await page.evaluate(() => { document.getElementById('csv-result').textContent = ''; });
    }
    await rienNAEteExecute(page, piege);
  }
  assert.equal(await page.evaluate(() => localStorage.getItem('sjp-p1-data')), avant);
  await page.context().close();
});

// Every field of every register holds a payload; dates too (stored before imports checked them).
function basePiegee(p) {
  const ev = { id: 'ev-1', date: p, type: 'Audience', desc: p, auteur: p, doc: p, attachments: [{ id: 'pj-1', name: p, size: 10, date: p }] };
  return {
    soc: [{ ref: 'SOC-1', nom: p, forme: p, siren: p, pays: p, adresse: p, capital: p, stat: p, tags: [p], notes: p }],
    ctr: [{ ref: 'CTR-0001', titre: p, type: p, partie: p, soc: 'SOC-1', debut: p, fin: p, preavis: p, preavis_unite: p,
      tacite: true, val: p, stat: p, tags: [p], notes: p }],
    lit: [{ ref: 'LIT-0001', obj: p, adv: p, jur: p, rg: p, aud: p, aud_heure: p, chambre: p, niv: p, stat: p, risque: p,
      honoraires: p, date: p, date_dec: p, type_presc: p, ctr: 'CTR-0001', avocat: p, avocat_contact: p, notes: p, tags: [p],
      checks: [{ t: p, d: false }], events: [ev], hist: [{ date: p, txt: p, type: 'info' }], temps: [{ id: 't1', date: p, min: 30, desc: p }] }],
    cons: [{ ref: 'CONS-0001', obj: p, dem: p, pri: p, date: p, desc: p, stat: p, tags: [p] }],
    _journal: [{ type: 'note', icon: p, title: p, desc: p, time: p }],
    _notes: [{ text: p, link: p, linkRef: p, time: p, type: 'note' }],
  };
}

const PAGES = ['dashboard', 'societes', 'contrats', 'litiges', 'consultations', 'calendrier', 'stats', 'kanban',
  'previsionnel', 'prescription', 'graphe', 'vue360', 'recherche', 'donnees', 'journal', 'settings', 'ai'];

test('des données piégées s’affichent en texte sur chaque écran, sans rien exécuter', async () => {
  for (const piege of PIEGES) {
    const page = await ouvrir(basePiegee(piege));
    for (const p of PAGES) {
      await page.evaluate((x) => goPage(x), p);
      // La section se dessine 80 ms après les 110 ms du fondu : l'horloge de l'essai (posée par
      // setFixedTime) passe les deux.
      await page.clock.runFor(200);
      await rienNAEteExecute(page, `page ${p} ${piege}`);
    }
    // Cartes et fenêtres de détail de chaque registre.
    for (const reg of ['soc', 'ctr', 'lit', 'cons']) {
      await page.evaluate((r) => { showDetailModal(r, 0); }, reg);
      await rienNAEteExecute(page, `détail ${reg} ${piege}`);
      await page.evaluate(() => document.querySelectorAll('.modal-overlay.open, .overlay.open').forEach((m) => m.classList.remove('open')));
    }
    // La fiche du litige et ses onglets, la vue 360°, le rapport, la palette.
    await page.evaluate(() => { goPage('timeline'); openTimeline(0); });
    for (const onglet of await page.$$eval('#page-timeline [data-onglet]', (b) => b.map((x) => x.dataset.onglet))) {
      await page.evaluate((o) => sjFicheOnglet(o), onglet);
      await rienNAEteExecute(page, `fiche ${onglet} ${piege}`);
    }
    await page.evaluate(() => { goPage('vue360'); loadVue360('SOC-1'); });
    await rienNAEteExecute(page, `vue 360 ${piege}`);
    await page.evaluate(() => document.getElementById('btn-rapport').click());
    await rienNAEteExecute(page, `rapport ${piege}`);
    await page.evaluate(() => { openCmd(); const c = document.getElementById('cmd-input'); c.value = 'LIT'; c.dispatchEvent(new Event('input')); });
    await rienNAEteExecute(page, `palette ${piege}`);
    await page.evaluate(() => closeCmd());
    // Ce qui ne se dessine qu'à la demande : résultats d'une recherche, cartes, fenêtres des lignes,
    // des jours, des colonnes et des statistiques, fenêtre de prescription, notes, courriers.
    const ouvertures = {
      recherche: () => { goPage('recherche'); const c = document.getElementById('search-global'); c.value = 'img'; c.dispatchEvent(new Event('input')); },
      cartes: () => { goPage('contrats'); document.getElementById('ctr-v-crd').click(); goPage('litiges'); document.getElementById('lit-v-crd').click(); },
      'fenêtre d’une ligne': () => { goPage('societes'); document.getElementById('soc-v-tbl').click(); document.querySelector('#list-soc tr[data-reg]').click(); },

      'fenêtre d’une colonne': () => { goPage('kanban'); document.querySelector('.kanban-col-head').click(); },
      'fenêtre d’une statistique': () => { goPage('stats'); document.querySelector('#page-stats .stat-card[data-stat]').click(); },
      prescription: () => showDetailModal('presc', 0),
      notes: () => sjNoteOuvrir(),
      courrier: () => { goPage('timeline'); openTimeline(0); crOuvrir(); },
      'point sur le dossier et frise': () => { sjFicheOnglet('chrono'); renderTL(); },

    };
    for (const [nom, f] of Object.entries(ouvertures)) {
      await page.evaluate(`(${f})()`);
      await rienNAEteExecute(page, `${nom} ${piege}`);
      await page.evaluate(() => { fmPopClose(); document.querySelectorAll('.modal-bg.open').forEach((m) => m.classList.remove('open')); });
    }
    assert.ok((await page.textContent('#srch-resultats')).includes('img'), piege);

    // Le texte des données est montré tel quel.
    await page.evaluate(() => { closeCmd(); goPage('societes'); });
    await page.waitForFunction((p) => document.getElementById('page-societes').textContent.includes(p), piege);
    await page.context().close();
  }
});
