// Zezevovovo : l'interprète des actions écrites en texte, et goPage (sections, menu, onglets,
// lignes d'attente, redessins) sur un petit document de substitution.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { chargerDiligences, chargerFragments } = require('./diligences-charger');

// Les minuteries simulées d'un essai : la machine chargée ne change ni l'ordre ni la fin des délais.
function horlogeDe(t) {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  return t.mock.timers;
}
// Avance les minuteries simulées par pas de 10 ms, en laissant passer les promesses entre deux pas.
async function avancer(horloge, ms) {
  for (let t = 0; t < ms; t += 10) {
    horloge.tick(Math.min(10, ms - t));
    await new Promise((r) => setImmediate(r));
  }
}

// Un élément réduit : classes, attributs, enfants, style ; assez pour les sélecteurs de la navigation.
function el(id = '', attrs = {}) {
  const classes = new Set();
  const attributs = new Map(Object.entries(attrs));
  const e = {
    id, children: [], style: {}, textContent: '', ecouteurs: {},
    classList: {
      add: (...c) => c.forEach((x) => classes.add(x)), remove: (...c) => c.forEach((x) => classes.delete(x)),
      contains: (c) => classes.has(c),
      toggle: (c, f) => { const on = f === undefined ? !classes.has(c) : !!f; if (on) classes.add(c); else classes.delete(c); return on; },
    },
    get className() { return [...classes].join(' '); },
    set className(v) { classes.clear(); String(v).split(/\s+/).filter(Boolean).forEach((c) => classes.add(c)); },
    get firstChild() { return e.children[0] || null; },
    setAttribute: (k, v) => attributs.set(k, String(v)), getAttribute: (k) => (attributs.has(k) ? attributs.get(k) : null),
    hasAttribute: (k) => attributs.has(k),
    insertBefore: (c, ref) => { const i = e.children.indexOf(ref); e.children.splice(i < 0 ? e.children.length : i, 0, c); return c; },
    appendChild: (c) => { e.children.push(c); return c; },
    querySelectorAll: (sel) => (sel === '[data-onglet]' ? e.children.filter((c) => c.getAttribute('data-onglet') !== null) : []),
    addEventListener: (t, f) => { (e.ecouteurs[t] = e.ecouteurs[t] || []).push(f); },
    click: () => (e.ecouteurs.click || []).forEach((f) => f({ preventDefault() {} })),
  };
  return e;
}

const PAGES = ['dashboard', 'societes', 'contrats', 'litiges', 'consultations', 'stats', 'graphe', 'vue360', 'donnees', 'journal', 'settings', 'ai'];
const MENU = ['dashboard', 'contrats', 'litiges', 'consultations', 'societes', 'stats', 'donnees', 'ai', 'graphe', 'journal'];

// La page chargée avec ses sections, son menu et des espions à la place des fonctions des autres.
// `horloge` : les minuteries simulées de l'essai (horlogeDe).
async function pageChargee(globals, horloge) {
  const sections = PAGES.map((p) => el('page-' + p));
  sections[0].classList.add('active');
  const menu = MENU.map((p) => { const n = el('', { 'data-page': p }); n.classList.add('nav-item'); return n; });
  const rapport = el('', { 'data-action': 'rapport' });
  rapport.classList.add('nav-item');
  menu.push(rapport);
  const parId = new Map(sections.map((s) => [s.id, s]));
  const document = {
    readyState: 'loading', body: el('body'), documentElement: el('html'),
    getElementById: (id) => parId.get(id) || null,
    querySelector: (sel) => (sel === '.page.active' ? sections.find((s) => s.classList.contains('active')) || null : null),
    querySelectorAll: (sel) => (sel === '.page' ? sections : sel === '#nav .nav-item' ? menu : []),
    createElement: () => el(),
    addEventListener() {}, removeEventListener() {},
  };
  const appels = [];
  const espion = (nom) => (...args) => appels.push([nom, ...args]);
  const ctx = chargerDiligences({ globals: { document, scrollTo() {}, ...globals }, demarrer: true });
  // les enveloppes posées juste après le chargement d'abord, les espions ensuite
  await avancer(horloge, 20);
  for (const nom of ['openTimeline', 'renderLit', 'renderStats', 'renderGraph', 'skeletonTable', 'loadVue360', 'openRapport', 'showDetailModal']) {
    ctx[nom] = espion(nom);
  }
  ctx.console = { ...console, warn: (...m) => appels.push(['console', m.join(' ')]) };
  return { ctx, sections, menu, appels, actif: () => sections.filter((s) => s.classList.contains('active')).map((s) => s.id) };
}

// L'interprète seul (cadre/navigation.js), un espion pour chaque nom que son en-tête attend.
function interprete() {
  const appels = [];
  const noms = ['editCons', 'editCtr', 'editLit', 'editSoc', 'loadVue360', 'openRapport', 'openTimeline', 'renderCal',
    'renderCons', 'renderCtr', 'renderDash', 'renderForecast', 'renderGraph', 'renderJournal', 'renderKanban', 'renderLit',
    'renderPrescription', 'renderSettings', 'renderSoc', 'renderStats', 'renderV360Sel', 'showDetailModal', 'skeletonTable'];
  const espions = Object.fromEntries(noms.map((n) => [n, (...a) => appels.push([n, ...a])]));
  // Le branchement sur le document n'est pas lancé : l'interprète n'en dépend pas.
  const ctx = chargerFragments(['cadre/navigation.js'], { ...espions, sjAuDemarrage() {} });
  ctx.console = { ...console, warn: (...m) => appels.push(['console', m.join(' ')]) };
  return { ctx, appels };
}

test('sjExecuter : appels immédiats, différés, arguments et noms refusés', async (t) => {
  const cas = [ // texte d'action, appels attendus tout de suite, puis après l'attente
    ["goPage('litiges')", [['goPage', 'litiges']], []],
    ["goPage('litiges');setTimeout(function(){openTimeline(3);},120)", [['goPage', 'litiges']], [['openTimeline', 3]]],
    ["setTimeout(function(){ openTimeline(1) }, 40);goPage(\"stats\")", [['goPage', 'stats']], [['openTimeline', 1]]],
    ["showDetailModal('ctr', 2)", [['showDetailModal', 'ctr', 2]], []],
    ['openRapport()', [['openRapport']], []],
    ["nope(1);goPage('stats')", [['console', 'Action inconnue : nope'], ['goPage', 'stats']], []],
    // Des fonctions bien réelles, mais hors des actions de navigation : jamais appelées.
    ["open('https://x/');aiCallAPI('x');goPage('litiges')", [['console', 'Action inconnue : open'], ['console', 'Action inconnue : aiCallAPI'], ['goPage', 'litiges']], []],
    // Une référence piégée, telle qu'un import peut en apporter, dans l'action de la vue 360°.
    ["goPage('vue360');loadVue360('a');open('https://x/');b('')", [['goPage', 'vue360'], ['loadVue360', 'a'], ['console', 'Action inconnue : open'], ['console', 'Action inconnue : b']], []],
    // La fin d'un nom plus long n'est jamais prise pour un nom.
    ["xgoPage('litiges')", [['console', 'Action inconnue : xgoPage']], []],
    ['', [], []],
  ];
  for (const [texte, tout, ensuite] of cas) {
    await t.test(texte || '(vide)', async (st) => {
      const h = horlogeDe(st);
      const { ctx, appels } = interprete();
      ctx.goPage = (...a) => appels.push(['goPage', ...a]);
      ctx.open = () => appels.push(['open']);
      ctx.aiCallAPI = () => appels.push(['aiCallAPI']);
      ctx.sjExecuter(texte);
      assert.deepEqual(appels, tout);
      await avancer(h, 300);
      assert.deepEqual(appels.slice(tout.length), ensuite);
    });
  }
});

test('sjExecuter : rien n\'est évalué, une erreur de la fonction remonte', async (t) => {
  const { ctx, appels } = await pageChargee({}, horlogeDe(t));
  ctx.goPage = (p) => { appels.push(['goPage', p]); if (p === 'boum') throw new Error('boum'); };
  ctx.sjExecuter("goPage('a'+alert(1))");
  assert.deepEqual(appels, [['console', 'Action inconnue : alert']]);
  assert.throws(() => ctx.sjExecuter("goPage('boum');goPage('jamais')"), /boum/);
  assert.deepEqual(appels.slice(1), [['goPage', 'boum']]);
});

test('goPage : section, menu du groupe, onglets, lignes d\'attente et redessin', async (t) => {
  const h = horlogeDe(t);
  const { ctx, sections, menu, appels, actif } = await pageChargee({}, h);
  ctx.goPage('litiges');
  assert.deepEqual(actif(), ['page-litiges']);
  assert.deepEqual(menu.filter((n) => n.classList.contains('active')).map((n) => n.getAttribute('data-page')), ['litiges']);
  assert.deepEqual(appels, [['skeletonTable', 'list-lit', 9]]);
  await avancer(h, 150);  // fondu de 110 ms puis redessin 80 ms plus tard
  assert.deepEqual(appels.slice(1), []);
  await avancer(h, 400);
  assert.deepEqual(appels.slice(1), [['renderLit']]);

  ctx.goPage('graphe');
  const graphe = sections.find((s) => s.id === 'page-graphe');
  assert.equal(graphe.children.length, 1);
  const rangee = graphe.children[0];
  assert.equal(rangee.className, 'sj-onglets');
  assert.equal(rangee.getAttribute('role'), 'tablist');
  assert.deepEqual(rangee.children.map((b) => [b.getAttribute('data-onglet'), b.textContent, b.getAttribute('role'), b.getAttribute('aria-selected')]),
    [['stats', 'Statistiques', 'tab', 'false'], ['graphe', 'Graphe des relations', 'tab', 'true'], ['vue360', 'Vue 360°', 'tab', 'false']]);
  assert.deepEqual(menu.filter((n) => n.classList.contains('active')).map((n) => n.getAttribute('data-page')), ['stats']);
  // Un clic sur un onglet change de page ; la rangée déjà faite est gardée.
  rangee.children[0].click();
  assert.deepEqual(actif(), ['page-stats']);
  ctx.goPage('graphe');
  assert.equal(graphe.children.length, 1);
  assert.equal(rangee.children[1].getAttribute('aria-selected'), 'true');
  await avancer(h, 500);
  assert.ok(appels.some((a) => a[0] === 'renderGraph'));
});

test('goPage : nom inconnu, même page, dessin absent ou qui échoue', async (t) => {
  const h = horlogeDe(t);
  const erreurs = [];
  const { ctx, actif, appels } = await pageChargee({}, h);
  ctx.console = { ...console, error: (...m) => erreurs.push(m[0]), warn() {} };
  ctx.goPage('nulle-part');
  assert.deepEqual(actif(), ['page-dashboard']);
  // Même section : pas de fondu, le redessin vient 80 ms plus tard (renderDash absent : rien).
  ctx.goPage('dashboard');
  await avancer(h, 100);
  assert.deepEqual(appels, []);
  ctx.renderLit = () => { throw new Error('cassé'); };
  ctx.goPage('litiges');
  await avancer(h, 500);
  assert.deepEqual(actif(), ['page-litiges']);
  assert.equal(erreurs.length, 1);
  assert.match(erreurs[0], /litiges/);
});

test('menu : une entrée de page marque l\'entrée seule, le rapport ne change rien d\'autre', async (t) => {
  const { ctx, menu, appels, actif } = await pageChargee({}, horlogeDe(t));
  const journal = menu.find((n) => n.getAttribute('data-page') === 'journal');
  assert.equal(journal.getAttribute('role'), 'button');
  assert.equal(journal.getAttribute('tabindex'), '0');
  journal.click();
  assert.deepEqual(actif(), ['page-journal']);
  assert.deepEqual(menu.filter((n) => n.classList.contains('active')).map((n) => n.getAttribute('data-page')), ['donnees']);
  menu.find((n) => n.getAttribute('data-action') === 'rapport').click();
  assert.deepEqual(actif(), ['page-journal']);
  assert.deepEqual(appels.filter((a) => a[0] === 'openRapport'), [['openRapport']]);
  // La touche Entrée agit comme un clic.
  const litiges = menu.find((n) => n.getAttribute('data-page') === 'litiges');
  litiges.ecouteurs.keydown[0]({ key: 'Enter', preventDefault() {} });
  assert.deepEqual(actif(), ['page-litiges']);
  ctx.sjExecuter("_goPage('stats')");
  assert.deepEqual(actif(), ['page-stats']);
});
