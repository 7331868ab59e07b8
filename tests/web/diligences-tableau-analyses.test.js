// Pages d'analyse de Zezevovovo dans Chromium : rapport de situation, statistiques, Kanban, graphe.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur, demarrageFini } = require('./navigateur.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

const MAINTENANT = new Date('2026-01-10T09:30:00+01:00');

function doublures() {
  const def = (nom, f) => { if (typeof window[nom] !== 'function') window[nom] = f; };
  window.__toasts = []; window.__enregistre = 0; window.__fiches = [];
  addEventListener('DOMContentLoaded', () => {
    def('sjKey', (v) => String(v == null ? '' : v).normalize('NFD').replace(/[\u0300-\u036f]/g, '').replace(/[-\u2010-\u2015]/g, ' ').replace(/\s+/g, ' ').trim().toLowerCase());
    def('esc', (v) => String(v == null ? '' : v).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&#39;'));
    def('jxBadge', () => '');
    window.toast = (m, t) => window.__toasts.push([m, t || 'ok']);
    window.persist = () => { window.__enregistre++; return true; };
    window.openTimeline = (i) => window.__fiches.push(['timeline', i]);
    window.showDetailModal = (t, i) => window.__fiches.push([t, i]);
  }, { once: true });
}

const BASE = {
  soc: [{ ref: 'SOC-1', nom: 'Nova' }],
  ctr: [{ ref: 'CTR-0001', titre: 'Maintenance', stat: 'En cours', fin: '2026-01-07', soc: 'SOC-1' }],
  lit: [
    { ref: 'LIT-0001', obj: 'Loyers', adv: 'Nova', stat: 'Actif', niv: 'Critique', risque: '5000', events: [] },
    { ref: 'LIT-0002', obj: 'Marque', adv: 'Zeta', stat: 'Cloture - gagne', niv: 'Faible', events: [] },
  ],
  cons: [],
};

async function ouvrir() {
  const page = await nav.nouvellePage({ viewport: { width: 1280, height: 860 } });
  await page.clock.setFixedTime(MAINTENANT);
  await page.addInitScript(doublures);
  await page.goto(nav.base + 'diligences.html');
  await page.waitForFunction(() => document.readyState === 'complete');
  await demarrageFini(page);
  await page.evaluate((b) => { window.DB = b; }, BASE);
  return page;
}

test('rapport : ouverture, horizon, copie, impression du seul rapport, fermeture', async () => {
  const page = await ouvrir();
  await page.evaluate(() => document.getElementById('btn-rapport').click());
  const r = await page.evaluate(() => ({
    montre: getComputedStyle(document.getElementById('rapport-overlay')).display !== 'none',
    date: document.getElementById('rapport-date').textContent,
    bref: [...document.querySelectorAll('#rx-contenu .rx-bref li')].map((l) => l.textContent),
    focus: document.activeElement.id,
  }));
  assert.ok(r.montre);
  assert.equal(r.date, 'au samedi 10 janvier 2026 · horizon : 30 jours');
  assert.match(r.bref[0], /^1\u00a0date est dépassée sans suite enregistrée : fin du contrat/);
  assert.equal(r.focus, 'rx-titre');
  await page.evaluate(() => document.querySelector('[data-rx-jours="7"]').click());
  assert.match(await page.evaluate(() => document.getElementById('rapport-date').textContent), /horizon : 7 jours$/);
  await page.evaluate(() => document.getElementById('rx-copier').click());
  await page.waitForFunction(() => window.__toasts.length > 0);
  assert.deepEqual(await page.evaluate(() => window.__toasts[0]), ['Synthèse copiée : collez-la dans un courriel ou une note', 'ok']);
  const texte = await page.evaluate(() => window.rxTexte());
  assert.match(texte, /^Rapport de situation — au samedi 10 janvier 2026 · horizon : 7 jours\n\n• 1 date est dépassée/);
  assert.match(texte, /\nProchaines dates :\n• mer\. 7 janv\. — en retard de 3 jours — Fin du contrat/);
  await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
  assert.equal(await page.evaluate(() => document.body.classList.contains('rapport-ouvert')), true);
  await page.keyboard.press('Escape');
  await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
  assert.deepEqual(await page.evaluate(() => [document.body.classList.contains('rapport-ouvert'),
    getComputedStyle(document.getElementById('rapport-overlay')).display, document.activeElement.id]), [false, 'none', 'btn-rapport']);
  await page.context().close();
});

test('statistiques : anneaux et risque ; base vide', async () => {
  const page = await ouvrir();
  await page.evaluate(() => window.renderStats());
  const r = await page.evaluate(() => ({
    anneau: [...document.querySelectorAll('#st-lit-result .donut-legende li')].map((l) => l.textContent.trim()),
    risque: [document.getElementById('st-risque-total').textContent, document.getElementById('st-risque-count').textContent, document.getElementById('st-risque-max-ref').textContent],
  }));
  assert.deepEqual(r.anneau, ['Gagné (1)', 'En cours (1)']);
  assert.deepEqual(r.risque, ['5\u00a0000 €', '1', 'LIT-0001']);
  await page.evaluate(() => { window.DB = { soc: [], ctr: [], lit: [], cons: [] }; window.renderStats(); });
  const vide = await page.evaluate(() => [document.getElementById('st-ctr-statut').textContent, document.getElementById('st-budget-total').textContent,
    document.getElementById('st-budget-list').textContent, document.getElementById('st-risque-total').textContent]);
  assert.deepEqual(vide, ['Aucune donnée', '0 €', 'Aucun honoraire saisi', '—']);
  await page.context().close();
});

test('Kanban : changer d’étape par la liste, glisser sur sa propre colonne, ouvrir le dossier', async () => {
  const page = await ouvrir();
  await page.evaluate(() => window.renderKanban());
  // Le choix d'étape n'est visible qu'au survol de la carte : la valeur est choisie directement.
  await page.evaluate(() => {
    const choix = document.querySelector('#kanban-board .kanban-card[data-ref="LIT-0001"] select');
    choix.value = 'En appel';
    choix.dispatchEvent(new Event('change', { bubbles: true }));
  });
  const r = await page.evaluate(() => [window.DB.lit[0].stat, window.__enregistre, window.__toasts,
    document.querySelector('.kanban-col[data-stat="En appel"] .kanban-count').textContent]);
  assert.deepEqual(r, ['En appel', 1, [['Statut mis à jour : En appel', 'ok']], '1']);
  await page.evaluate(() => {
    const carte = document.querySelector('.kanban-card[data-ref="LIT-0001"]');
    const dt = new DataTransfer();
    carte.dispatchEvent(new DragEvent('dragstart', { bubbles: true, dataTransfer: dt }));
    const corps = document.querySelector('.kanban-col[data-stat="En appel"] .kanban-col-body');
    corps.dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: dt }));
    corps.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: dt }));
  });
  assert.equal(await page.evaluate(() => window.__enregistre), 1, 'même colonne : rien');
  await page.evaluate(() => document.querySelector('.kanban-card[data-ref="LIT-0001"] .kanban-open').click());
  await page.evaluate(() => document.querySelector('.kanban-card[data-ref="LIT-0001"] .kanban-adv').click());
  assert.deepEqual(await page.evaluate(() => window.__fiches), [['timeline', 0], ['lit', 0]]);
  await page.context().close();
});

test('Kanban : une longue colonne montre ses premières cartes, la suite à la demande, le compte reste le total', async () => {
  const page = await ouvrir();
  const etat = () => page.evaluate(() => {
    const col = document.querySelector('.kanban-col[data-stat="Actif"]');
    const plus = col.querySelector('.kanban-plus');
    return [col.querySelectorAll('.kanban-card').length, col.querySelector('.kanban-count').textContent, plus ? plus.textContent : null];
  });
  await page.evaluate(() => {
    window.DB = { soc: [], ctr: [], cons: [], lit: Array.from({ length: 75 }, (_, i) => ({ ref: 'LIT-' + (1000 + i), obj: 'Objet ' + i, stat: 'Actif', niv: 'Faible', events: [] })) };
    window.renderKanban();
  });
  assert.deepEqual(await etat(), [30, '75', 'Afficher 30 de plus (45 restantes)']);
  const plus = () => page.evaluate(() => document.querySelector('.kanban-col[data-stat="Actif"] .kanban-plus').click());
  await plus();
  assert.deepEqual(await etat(), [60, '75', 'Afficher 15 de plus (15 restantes)']);
  await plus();
  assert.deepEqual(await etat(), [75, '75', null]);
  // Un autre filtre repart des premières cartes.
  await page.evaluate(() => document.getElementById('kbn-btn-open').click());
  assert.deepEqual(await etat(), [30, '75', 'Afficher 30 de plus (45 restantes)']);
  await page.context().close();
});

test('délais de prescription : seule la vue montrée est dessinée, ses premiers litiges d’abord', async () => {
  const page = await ouvrir();
  const etat = () => page.evaluate(() => [document.querySelectorAll('#presc-grid .presc-card').length, document.querySelectorAll('#presc-tbody tr').length,
    document.getElementById('presc-plus').textContent.replace(/\s+/g, ' ').trim()]);
  await page.evaluate(() => {
    window.DB = { soc: [], ctr: [], cons: [], lit: Array.from({ length: 130 }, (_, i) => ({ ref: 'LIT-' + (1000 + i), obj: 'Objet ' + i, stat: 'Actif', niv: 'Faible',
      date: '2024-01-15', events: [] })) };
    window.DB.lit[129].obj = 'Dernier du registre';
    window.renderPrescription();
  });
  assert.deepEqual(await etat(), [60, 0, 'Afficher 60 litiges de plus 60 sur 130 affichés']);
  await page.evaluate(() => document.querySelector('#presc-plus [data-presc-plus]').click());
  assert.deepEqual(await etat(), [120, 0, 'Afficher 10 litiges de plus 120 sur 130 affichés']);
  await page.evaluate(() => document.querySelector('#page-prescription [data-presc-vue="liste"]').click());
  assert.deepEqual(await etat(), [0, 120, 'Afficher 10 litiges de plus 120 sur 130 affichés']);
  // La recherche voit les litiges non dessinés et repart des premiers.
  await page.evaluate(() => { const q = document.getElementById('presc-search'); q.value = 'Dernier du'; q.dispatchEvent(new Event('input', { bubbles: true })); });
  assert.deepEqual(await etat(), [0, 1, '']);
  await page.context().close();
});

test('graphe : chiffres, bornes du zoom à la molette, réinitialisation', async () => {
  const page = await ouvrir();
  await page.evaluate(() => {
    document.querySelectorAll('.page').forEach((p) => p.classList.toggle('active', p.id === 'page-graphe'));
    window.buildGraph();
  });
  assert.equal(await page.evaluate(() => document.getElementById('graph-stats').textContent), '4 nœuds · 2 liens');
  // Molette sur le dessin (événements envoyés au dessin, où qu'il soit dans la page sans feuille de style).
  const molette = (dy, n = 1) => page.evaluate(([dy, n]) => {
    const svg = document.getElementById('graph-svg');
    const r = svg.getBoundingClientRect();
    for (let k = 0; k < n; k++) svg.dispatchEvent(new WheelEvent('wheel', { deltaY: dy, clientX: r.left + 5, clientY: r.top + 5, bubbles: true, cancelable: true }));
  }, [dy, n]);
  await molette(100, 50);
  assert.equal(await page.evaluate(() => document.getElementById('graph-zoom-lbl').textContent), '20%');
  await page.evaluate(() => document.getElementById('graph-reset-zoom').click());
  assert.equal(await page.evaluate(() => document.getElementById('graph-zoom-lbl').textContent), '100%');
  await molette(-100);
  assert.equal(await page.evaluate(() => document.getElementById('graph-zoom-lbl').textContent), '110%');
  await page.evaluate(() => { window.DB = { soc: [], ctr: [], lit: [], cons: [] }; window.buildGraph(); });
  assert.equal(await page.evaluate(() => document.getElementById('graph-stats').textContent), '0 nœuds · 0 liens');
  await page.context().close();
});

// 20 sociétés, 80 contrats, 150 litiges : plusieurs paquets de dessin.
function baseGraphe() {
  return { soc: Array.from({ length: 20 }, (_, i) => ({ ref: 'SOC-' + i, nom: 'Société ' + i })),
    ctr: Array.from({ length: 80 }, (_, i) => ({ ref: 'CTR-' + i, soc: 'Société ' + (i % 20) })),
    lit: Array.from({ length: 150 }, (_, i) => ({ ref: 'LIT-' + i, obj: 'Objet ' + i, adv: 'Société ' + (i % 20), ctr: 'CTR-' + (i % 80) })), cons: [] };
}
const grapheMontre = (page, stats) => page.waitForFunction((s) => document.getElementById('graph-stats').textContent === s
  && !document.getElementById('graph-zone').hasAttribute('aria-busy'), stats);

test('graphe : placé une fois par état des données, dès l’onglet montré ; caché puis remontré tel quel', async () => {
  const page = await ouvrir();
  const tot = await page.evaluate(async (b) => {
    window.DB = b;
    // Chaque placement s'annonce dans les chiffres (« Placement des 250 nœuds… »).
    window.__placements = 0;
    let avant = false;
    new MutationObserver(() => {
      const place = /^Placement/.test(document.getElementById('graph-stats').textContent);
      if (place && !avant) window.__placements++;
      avant = place;
    })
      .observe(document.getElementById('graph-stats'), { childList: true, characterData: true, subtree: true });
    goPage('graphe');
    // Le placement part dès l'onglet montré, avant le dessin de la page (80 ms au moins après).
    await new Promise((r) => setTimeout(r, 40));
    return document.getElementById('graph-stats').textContent;
  }, baseGraphe());
  assert.match(tot, /^Placement des 250 nœuds/);
  await grapheMontre(page, '250 nœuds · 380 liens');
  const placements = () => page.evaluate(() => window.__placements);
  assert.equal(await placements(), 1);
  // Retour sur l'onglet, données inchangées : le dessin est resté dans la page pendant que l'onglet
  // était caché, et il est là dès le retour, mêmes éléments aux mêmes places, sans rien redessiner.
  const retour = await page.evaluate(async () => {
    window.__s0 = document.querySelector('#graph-svg .g-node[data-id="s0"]');
    window.__places = [...document.querySelectorAll('#graph-svg .g-node circle')].map((c) => c.getAttribute('cx') + ',' + c.getAttribute('cy'));
    const svg = document.getElementById('graph-svg');
    window.__ecritures = 0;
    new MutationObserver((l) => { window.__ecritures += l.length; }).observe(svg, { childList: true, attributes: true, subtree: true });
    goPage('stats');
    await new Promise((r) => setTimeout(r, 300));
    const cache = [window.__s0.isConnected, document.querySelectorAll('#graph-svg .g-node').length];
    goPage('graphe');
    await Promise.resolve();
    return [cache, document.querySelectorAll('#graph-svg .g-node').length, document.getElementById('graph-zone').hasAttribute('aria-busy')];
  });
  assert.deepEqual(retour, [[true, 250], 250, false]);
  await grapheMontre(page, '250 nœuds · 380 liens');
  // Le dessin remis 200 ms après l'appel de la page : rien n'a changé, rien n'est réécrit.
  await page.waitForTimeout(500);
  assert.deepEqual(await page.evaluate(() => [document.querySelector('#graph-svg .g-node[data-id="s0"]') === window.__s0,
    JSON.stringify([...document.querySelectorAll('#graph-svg .g-node circle')].map((c) => c.getAttribute('cx') + ',' + c.getAttribute('cy'))) === JSON.stringify(window.__places),
    window.__ecritures]), [true, true, 0]);
  assert.equal(await placements(), 1);
  // Un litige de plus : nouveau placement, nouveau dessin.
  await page.evaluate(() => { DB.lit.push({ ref: 'LIT-NEUF', adv: 'Société 3' }); goPage('stats'); setTimeout(() => goPage('graphe'), 300); });
  await grapheMontre(page, '251 nœuds · 381 liens');
  assert.equal(await placements(), 2);
  assert.equal(await page.evaluate(() => document.querySelector('#graph-svg .g-node[data-id="s0"]') === window.__s0), false);
  await page.context().close();
});

test('graphe : le survol ne réécrit aucun élément du dessin et rend l’état de la recherche', async () => {
  const page = await ouvrir();
  await page.evaluate((b) => { window.DB = b; goPage('graphe'); }, baseGraphe());
  await grapheMontre(page, '250 nœuds · 380 liens');
  const r = await page.evaluate(() => {
    const q = document.getElementById('graph-search');
    q.value = 'société 1';
    q.dispatchEvent(new Event('input'));
    const svg = document.getElementById('graph-svg');
    const noeud = (id) => svg.querySelector('.g-node[data-id="' + id + '"]');
    const ecritures = [];
    const mo = new MutationObserver((m) => ecritures.push(...m));
    for (const el of svg.querySelectorAll('.g-node, .g-node *, line')) mo.observe(el, { attributes: true });
    noeud('s2').firstChild.dispatchEvent(new MouseEvent('mouseover', { bubbles: true }));
    const dessus = {
      bulle: document.getElementById('graph-tooltip').hidden,
      copies: svg.querySelectorAll('[pointer-events="none"] > g').length,
      voiles: [...svg.querySelectorAll('rect')].filter((v) => v.getAttribute('display') !== 'none').length,
    };
    noeud('s2').firstChild.dispatchEvent(new MouseEvent('mouseout', { bubbles: true }));
    ecritures.push(...mo.takeRecords());
    return { dessus, ecritures: ecritures.length, apres: {
      bulle: document.getElementById('graph-tooltip').hidden,
      copies: svg.querySelectorAll('[pointer-events="none"] > g').length,
      voiles: [...svg.querySelectorAll('rect')].filter((v) => v.getAttribute('display') !== 'none').length,
      s2: noeud('s2').style.opacity, c0: noeud('c0').style.opacity, s1: noeud('s1').style.opacity,
    } };
  });
  // Société 2 : 4 contrats, 8 litiges liés, elle-même.
  assert.deepEqual(r.dessus, { bulle: false, copies: 13, voiles: 2 });
  assert.equal(r.ecritures, 0);
  assert.deepEqual(r.apres, { bulle: true, copies: 0, voiles: 0, s2: '0.1', c0: '0.1', s1: '' });
  await page.context().close();
});

test('graphe : noms lisibles seulement, d’autres au zoom, toujours au survol et à la recherche', async () => {
  const page = await ouvrir();
  await page.evaluate((b) => { window.DB = b; goPage('graphe'); }, baseGraphe());
  await grapheMontre(page, '250 nœuds · 380 liens');
  // Les noms du calque (hors copies du survol), leur boîte à l'écran, et ce qui manque à la lecture :
  // un nom hors du dessin ou sur un autre.
  const noms = () => page.evaluate(() => {
    const svg = document.getElementById('graph-svg'), z = svg.getBoundingClientRect();
    const t = [...svg.querySelectorAll(':scope > g > g > text.g-label')].map((el) => ({ nom: el.textContent, b: el.getBoundingClientRect() }));
    const defauts = [];
    t.forEach((a, i) => {
      if (a.b.right < z.left || a.b.left > z.right || a.b.bottom < z.top || a.b.top > z.bottom) defauts.push(a.nom + ' hors du dessin');
      for (const b of t.slice(i + 1)) {
        if (a.b.left < b.b.right - 1 && b.b.left < a.b.right - 1 && a.b.top < b.b.bottom - 1 && b.b.top < a.b.bottom - 1) defauts.push(a.nom + ' sur ' + b.nom);
      }
    });
    return { noms: t.map((x) => x.nom), defauts, taille: t.length ? t[0].b.height : 0 };
  });
  const image = () => page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
  const a = await noms();
  assert.deepEqual(a.defauts, []);
  const rangs = a.noms.map((n) => ['Soc', 'CTR', 'LIT'].indexOf(n.slice(0, 3)));
  assert.deepEqual(rangs, rangs.slice().sort(), 'les sociétés, puis les contrats, puis les litiges');
  assert.ok(rangs.filter((k) => k === 0).length >= 15, 'les sociétés d’abord : ' + a.noms.slice(0, 20));
  assert.ok(a.noms.length < 250, 'pas tous les noms à 100 % : ' + a.noms.length);
  // Zoom à 300 % au centre : d'autres noms, lisibles, de la même taille à l'écran.
  await page.evaluate(() => {
    const svg = document.getElementById('graph-svg'), r = svg.getBoundingClientRect();
    for (let k = 0; k < 20; k++) svg.dispatchEvent(new WheelEvent('wheel', { deltaY: -100, clientX: r.left + r.width / 2, clientY: r.top + r.height / 2, bubbles: true, cancelable: true }));
  });
  await image();
  const b = await noms();
  assert.deepEqual(b.defauts, []);
  assert.ok(b.noms.some((n) => !a.noms.includes(n)), 'des noms de plus au zoom');
  assert.ok(Math.abs(b.taille - a.taille) < 2, a.taille + ' / ' + b.taille);
  // Un nœud sans nom à l'écran : son nom paraît au survol, et le premier à la recherche.
  const r = await page.evaluate((montres) => {
    const svg = document.getElementById('graph-svg');
    const n = [...svg.querySelectorAll('.g-node[data-id^="l"]')].find((g) => !montres.includes('LIT-' + g.dataset.id.slice(1)));
    n.firstChild.dispatchEvent(new MouseEvent('mouseover', { bubbles: true }));
    const survol = [...svg.querySelectorAll('[pointer-events="none"] > g > text.g-label')].map((t) => t.textContent);
    // La bulle est un panneau opaque, pas du texte posé sur le dessin.
    const fond = getComputedStyle(document.getElementById('graph-tooltip')).backgroundColor;
    n.firstChild.dispatchEvent(new MouseEvent('mouseout', { bubbles: true }));
    return { id: n.dataset.id, survol, fond };
  }, b.noms);
  const nom = 'LIT-' + r.id.slice(1);
  assert.ok(r.survol.includes(nom), nom + ' au survol : ' + r.survol);
  assert.match(r.fond, /^rgb\(/, 'fond de la bulle : ' + r.fond);
  await page.evaluate(() => document.getElementById('graph-reset-zoom').click());
  await page.evaluate((q) => { const s = document.getElementById('graph-search'); s.value = q; s.dispatchEvent(new Event('input')); }, nom);
  await image();
  const c = await noms();
  assert.equal(c.noms[0], nom);
  assert.deepEqual(c.defauts, []);
  await page.context().close();
});
