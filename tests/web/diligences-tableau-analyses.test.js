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
  // Glissée sur une autre colonne, après un nouveau dessin du tableau : l'étape change, la carte tirée
  // est marquée le temps du geste.
  const glisse = await page.evaluate(() => {
    window.renderKanban();
    const carte = document.querySelector('.kanban-card[data-ref="LIT-0001"]');
    const dt = new DataTransfer();
    carte.dispatchEvent(new DragEvent('dragstart', { bubbles: true, dataTransfer: dt }));
    const tiree = carte.classList.contains('dragging');
    const corps = document.querySelector('.kanban-col[data-stat="Transactionnel"] .kanban-col-body');
    const accepte = !corps.dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: dt }));
    const teinte = corps.classList.contains('drag-over');
    corps.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: dt }));
    carte.dispatchEvent(new DragEvent('dragend', { bubbles: true, dataTransfer: dt }));
    return [tiree, accepte, teinte, window.DB.lit[0].stat, window.__enregistre, document.querySelectorAll('.drag-over, .dragging').length,
      document.querySelector('.kanban-col[data-stat="Transactionnel"] .kanban-card[data-ref="LIT-0001"]') !== null];
  });
  assert.deepEqual(glisse, [true, true, true, 'Transactionnel', 2, 0, true]);
  // Sans carte tirée, une colonne ne prend rien.
  assert.equal(await page.evaluate(() => document.querySelector('.kanban-col[data-stat="Actif"] .kanban-col-body')
    .dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true }))), true);
  await page.evaluate(() => document.querySelector('.kanban-card[data-ref="LIT-0001"] .kanban-open').click());
  await page.evaluate(() => document.querySelector('.kanban-card[data-ref="LIT-0001"] .kanban-adv').click());
  // La liste des étapes se manie sans ouvrir la carte, et ses touches ne montent pas à la page.
  const touche = await page.evaluate(() => {
    const choix = document.querySelector('.kanban-card[data-ref="LIT-0001"] select');
    choix.click();
    let vue = false;
    const guet = () => { vue = true; };
    document.addEventListener('keydown', guet);
    choix.dispatchEvent(new KeyboardEvent('keydown', { key: 'f', bubbles: true }));
    document.removeEventListener('keydown', guet);
    return vue;
  });
  assert.equal(touche, false);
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

// 20 sociétés, 80 contrats, 150 litiges.
function baseGraphe() {
  return { soc: Array.from({ length: 20 }, (_, i) => ({ ref: 'SOC-' + i, nom: 'Société ' + i })),
    ctr: Array.from({ length: 80 }, (_, i) => ({ ref: 'CTR-' + i, soc: 'Société ' + (i % 20) })),
    lit: Array.from({ length: 150 }, (_, i) => ({ ref: 'LIT-' + i, obj: 'Objet ' + i, adv: 'Société ' + (i % 20), ctr: 'CTR-' + (i % 80) })), cons: [] };
}
const grapheMontre = (page, stats) => page.waitForFunction((s) => document.getElementById('graph-stats').textContent === s
  && !document.getElementById('graph-zone').hasAttribute('aria-busy'), stats);
const image = (page) => page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));

// Aides posées dans la page. Liens et nœuds sont peints dans la toile : un nœud se lit par un pixel
// de son cercle que nul nœud peint après lui ne couvre, entre la lettre et le bord.
function aidesGraphe() {
  window.__ou = (id) => {
    const i = gNodes.findIndex((n) => n.id === id), n = gNodes[i], v = sjInterne._tbVueGraphe;
    const b = document.getElementById('graph-svg').getBoundingClientRect();
    for (let a = 0; a < 2 * Math.PI; a += Math.PI / 12) {
      const x = n.x + Math.cos(a) * n.r * 0.65, y = n.y + Math.sin(a) * n.r * 0.65;
      if (gNodes.slice(i + 1).every((m) => Math.hypot(m.x - x, m.y - y) > m.r + 4)) {
        return { x: b.left + v.px + x * v.zoom, y: b.top + v.py + y * v.zoom, dx: v.px + x * v.zoom, dy: v.py + y * v.zoom };
      }
    }
    throw new Error(id + ' recouvert');
  };
  // Opacité (0-255) de la toile au point d'un nœud.
  window.__alpha = (id) => {
    const p = window.__ou(id), t = document.getElementById('graph-toile'), k = t.width / t.getBoundingClientRect().width;
    return t.getContext('2d').getImageData(Math.round(p.dx * k), Math.round(p.dy * k), 1, 1).data[3];
  };
  window.__bouge = (id) => {
    const p = window.__ou(id);
    document.getElementById('graph-svg').dispatchEvent(new MouseEvent('mousemove', { clientX: p.x, clientY: p.y, bubbles: true }));
  };
}

// La page, la base de 250 nœuds, le graphe montré et dessiné.
async function ouvrirGraphe() {
  const page = await ouvrir();
  await page.evaluate(aidesGraphe);
  await page.evaluate((b) => { window.DB = b; goPage('graphe'); }, baseGraphe());
  await grapheMontre(page, '250 nœuds · 380 liens');
  return page;
}

test('graphe : placé une fois par état des données, dès l’onglet montré ; caché puis remontré tel quel', async () => {
  const page = await ouvrir();
  await page.evaluate(aidesGraphe);
  const tot = await page.evaluate(async (b) => {
    window.DB = b;
    // Chaque placement s'annonce dans les chiffres (« Placement des 250 nœuds… »).
    window.__placements = 0;
    let avant = false;
    // Les textes lus dans les relevés, non dans le nœud au moment du rappel : un placement fini dans
    // la même tâche a déjà remplacé le sien, sur une machine chargée surtout.
    window.__premierTexte = null;
    const noter = (texte) => {
      if (window.__premierTexte === null) window.__premierTexte = texte;
      const place = /^Placement/.test(texte);
      if (place && !avant) window.__placements++;
      avant = place;
    };
    new MutationObserver((releves) => {
      for (const r of releves) {
        if (r.type === 'characterData') noter(r.target.data);
        for (const n of r.addedNodes) if (n.nodeType === Node.TEXT_NODE) noter(n.data);
      }
    })
      .observe(document.getElementById('graph-stats'), { childList: true, characterData: true, subtree: true });
    // Chaque peinture de la toile commence par l'effacer.
    window.__peintures = 0;
    const ctx = document.getElementById('graph-toile').getContext('2d'), effacer = ctx.clearRect;
    ctx.clearRect = function (...a) { window.__peintures++; return effacer.apply(this, a); };
    goPage('graphe');
    // Le placement part dès l'onglet montré : le premier texte écrit est le sien.
    while (window.__premierTexte === null) await new Promise((r) => setTimeout(r, 5));
    return window.__premierTexte;
  }, baseGraphe());
  assert.match(tot, /^Placement des 250 nœuds/);
  await grapheMontre(page, '250 nœuds · 380 liens');
  const placements = () => page.evaluate(() => window.__placements);
  assert.equal(await placements(), 1);
  // Le dessin peint (par tranches s'il le faut) ; ce compte ne doit plus bouger au retour.
  const [peintures, ...nets] = await page.evaluate(() => [window.__peintures, window.__alpha('s0'), window.__alpha('l149')]);
  assert.ok(peintures >= 1);
  assert.deepEqual(nets, [255, 255]);
  // Retour sur l'onglet, données inchangées : le dessin est resté dans la page pendant que l'onglet
  // était caché, et il est là dès le retour, mêmes nœuds aux mêmes places, sans rien repeindre ni
  // réécrire.
  const retour = await page.evaluate(async () => {
    window.__noeuds = gNodes;
    window.__places = JSON.stringify(gNodes.map((n) => [n.x, n.y]));
    const svg = document.getElementById('graph-svg');
    window.__ecritures = 0;
    new MutationObserver((l) => { window.__ecritures += l.length; }).observe(svg, { childList: true, attributes: true, subtree: true });
    goPage('stats');
    await new Promise((r) => setTimeout(r, 300));
    const cache = [svg.querySelectorAll('.g-noms > text').length > 0, window.__peintures];
    goPage('graphe');
    await Promise.resolve();
    return [cache, window.__alpha('s0'), document.getElementById('graph-zone').hasAttribute('aria-busy')];
  });
  assert.deepEqual(retour, [[true, peintures], 255, false]);
  await grapheMontre(page, '250 nœuds · 380 liens');
  // Le dessin remis 200 ms après l'appel de la page : rien n'a changé, rien n'est repeint.
  await page.waitForTimeout(500);
  assert.deepEqual(await page.evaluate(() => [gNodes === window.__noeuds, JSON.stringify(gNodes.map((n) => [n.x, n.y])) === window.__places,
    window.__ecritures, window.__peintures]), [true, true, 0, peintures]);
  assert.equal(await placements(), 1);
  // Un litige de plus : nouveau placement, nouveau dessin.
  await page.evaluate(() => { DB.lit.push({ ref: 'LIT-NEUF', adv: 'Société 3' }); goPage('stats'); setTimeout(() => goPage('graphe'), 300); });
  await grapheMontre(page, '251 nœuds · 381 liens');
  assert.equal(await placements(), 2);
  assert.deepEqual(await page.evaluate((p) => [gNodes === window.__noeuds, window.__peintures > p, window.__alpha('l150')], peintures), [false, true, 255]);
  await page.context().close();
});

test('graphe : le survol met en avant le nœud et ses voisins, puis rend l’état de la recherche', async () => {
  const page = await ouvrirGraphe();
  const etat = () => page.evaluate(() => {
    const svg = document.getElementById('graph-svg');
    return { bulle: document.getElementById('graph-tooltip').hidden ? '' : document.getElementById('graph-tooltip').textContent,
      copies: svg.querySelectorAll('.g-survol > text.g-label').length, noms: svg.querySelector('.g-noms').style.opacity,
      alpha: Object.fromEntries(['s2', 'c2', 'l2', 's1', 'c0'].map((id) => [id, window.__alpha(id)])) };
  });
  await page.evaluate(() => {
    const q = document.getElementById('graph-search');
    q.value = 'société 1';
    q.dispatchEvent(new Event('input'));
  });
  await image(page);
  // Aucun nom du calque n'est réécrit par le survol.
  await page.evaluate(() => {
    window.__ecritures = 0;
    const calque = document.querySelector('#graph-svg .g-noms');
    new MutationObserver((m) => { window.__ecritures += m.filter((x) => x.target !== calque).length; }).observe(calque, { attributes: true, childList: true, subtree: true });
  });
  const avant = await etat();
  assert.deepEqual(avant.alpha.s1, 255);
  assert.ok(avant.alpha.s2 < 60 && avant.alpha.c0 < 60, JSON.stringify(avant));
  await page.evaluate(() => window.__bouge('s2'));
  await image(page);
  const dessus = await etat();
  // Société 2 : 4 contrats (c2, c22…), 8 litiges liés, elle-même ; les autres à 15 %.
  assert.equal(dessus.bulle, 'Société 2Forme: Pays: SIREN: –');
  assert.deepEqual([dessus.copies, dessus.noms], [13, '0.15']);
  assert.deepEqual([dessus.alpha.s2, dessus.alpha.c2, dessus.alpha.l2], [255, 255, 255]);
  assert.ok(dessus.alpha.s1 < 60 && dessus.alpha.c0 < 60, JSON.stringify(dessus));
  // Le pointeur sur le fond : tout revient comme la recherche l'a laissé.
  await page.evaluate(() => {
    const b = document.getElementById('graph-svg').getBoundingClientRect();
    document.getElementById('graph-svg').dispatchEvent(new MouseEvent('mousemove', { clientX: b.left + 2, clientY: b.top + 2, bubbles: true }));
  });
  await image(page);
  assert.deepEqual(await etat(), { ...avant, bulle: '', copies: 0, noms: '' });
  assert.equal(await page.evaluate(() => window.__ecritures), 0);
  await page.context().close();
});

test('graphe : au pointeur, survol, glisser un nœud, déplacer la vue, double clic', async () => {
  const page = await ouvrirGraphe();
  const ou = (id) => page.evaluate((i) => window.__ou(i), id);
  const bulle = () => page.evaluate(() => { const b = document.getElementById('graph-tooltip'); return b.hidden ? '' : b.querySelector('strong').textContent; });
  let p = await ou('l7');
  await page.mouse.move(p.x, p.y);
  assert.equal(await bulle(), 'Objet 7 (LIT-7)');
  // La bulle à 14 px à droite et 10 px au-dessus du pointeur (au pixel près : le pointeur tombe sur un pixel entier).
  const decalage = await page.evaluate(([x, y]) => {
    const z = document.getElementById('graph-zone').getBoundingClientRect(), b = document.getElementById('graph-tooltip');
    return [parseFloat(b.style.left) - (x - z.left), parseFloat(b.style.top) - (y - z.top)];
  }, [p.x, p.y]);
  assert.ok(Math.abs(decalage[0] - 14) <= 1 && Math.abs(decalage[1] + 10) <= 1, decalage);
  // Glisser : le nœud suit le pointeur, ses liens avec lui ; la bulle se cache.
  const avant = await page.evaluate(() => { const n = gNodes.find((x) => x.id === 'l7'); return [n.x, n.y]; });
  await page.mouse.down();
  assert.equal(await bulle(), '');
  await page.mouse.move(p.x + 30, p.y + 20, { steps: 3 });
  await page.mouse.up();
  const apres = await page.evaluate(() => {
    const n = gNodes.find((x) => x.id === 'l7');
    return [n.x, n.y, gEdges.filter((e) => e.to === 'l7').every((e) => e.b === n), sjInterne._tbVueGraphe.px];
  });
  assert.deepEqual(apres.map((v) => Math.round(v * 100) / 100), [avant[0] + 30, avant[1] + 20, 1, 0].map((v) => Math.round(v * 100) / 100));
  await image(page);
  assert.equal(await page.evaluate(() => window.__alpha('l7')), 255, 'peint à sa nouvelle place');
  // Le fond pressé : la vue se déplace, les nœuds ne bougent pas.
  const fond = await page.evaluate(() => { const b = document.getElementById('graph-svg').getBoundingClientRect(); return { x: b.left + 3, y: b.top + 3 }; });
  await page.mouse.move(fond.x, fond.y);
  await page.mouse.down();
  await page.mouse.move(fond.x + 40, fond.y + 25, { steps: 2 });
  await page.mouse.up();
  assert.deepEqual(await page.evaluate(() => { const v = sjInterne._tbVueGraphe, n = gNodes.find((x) => x.id === 'l7'); return [v.px, v.py, n.x]; }),
    [40, 25, apres[0]]);
  // Double clic sur un nœud : sa fenêtre de détail ; sur le fond, rien.
  p = await ou('c3');
  await page.mouse.dblclick(p.x, p.y);
  await page.mouse.dblclick(fond.x, fond.y);
  assert.deepEqual(await page.evaluate(() => window.__fiches), [['ctr', 3]]);
  await page.context().close();
});

test('graphe : noms lisibles seulement, d’autres au zoom, toujours au survol et à la recherche', async () => {
  const page = await ouvrirGraphe();
  // Les noms du calque (hors copies du survol), leur boîte à l'écran, et ce qui manque à la lecture :
  // un nom hors du dessin ou sur un autre.
  const noms = () => page.evaluate(() => {
    const svg = document.getElementById('graph-svg'), z = svg.getBoundingClientRect();
    const t = [...svg.querySelectorAll('.g-noms > text.g-label')].map((el) => ({ nom: el.textContent, b: el.getBoundingClientRect() }));
    const defauts = [];
    t.forEach((a, i) => {
      if (a.b.right < z.left || a.b.left > z.right || a.b.bottom < z.top || a.b.top > z.bottom) defauts.push(a.nom + ' hors du dessin');
      for (const b of t.slice(i + 1)) {
        if (a.b.left < b.b.right - 1 && b.b.left < a.b.right - 1 && a.b.top < b.b.bottom - 1 && b.b.top < a.b.bottom - 1) defauts.push(a.nom + ' sur ' + b.nom);
      }
    });
    return { noms: t.map((x) => x.nom), defauts, taille: t.length ? t[0].b.height : 0 };
  });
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
  await image(page);
  const b = await noms();
  assert.deepEqual(b.defauts, []);
  assert.ok(b.noms.some((n) => !a.noms.includes(n)), 'des noms de plus au zoom');
  assert.ok(Math.abs(b.taille - a.taille) < 2, a.taille + ' / ' + b.taille);
  // Un nœud sans nom à l'écran, dans la vue : son nom paraît au survol, et le premier à la recherche.
  const r = await page.evaluate((montres) => {
    const svg = document.getElementById('graph-svg'), z = svg.getBoundingClientRect();
    const n = gNodes.find((m) => {
      if (m.type !== 'lit' || montres.includes(m.label)) return false;
      try { const p = window.__ou(m.id); return p.dx > 20 && p.dy > 20 && p.dx < z.width - 20 && p.dy < z.height - 20; } catch { return false; }
    });
    window.__bouge(n.id);
    const survol = [...svg.querySelectorAll('.g-survol > text.g-label')].map((t) => t.textContent);
    // La bulle est un panneau opaque, pas du texte posé sur le dessin.
    const fond = getComputedStyle(document.getElementById('graph-tooltip')).backgroundColor;
    svg.dispatchEvent(new MouseEvent('mouseleave'));
    return { nom: n.label, survol, fond };
  }, b.noms);
  assert.ok(r.survol.includes(r.nom), r.nom + ' au survol : ' + r.survol);
  assert.match(r.fond, /^rgb\(/, 'fond de la bulle : ' + r.fond);
  await page.evaluate(() => document.getElementById('graph-reset-zoom').click());
  await page.evaluate((q) => { const s = document.getElementById('graph-search'); s.value = q; s.dispatchEvent(new Event('input')); }, r.nom);
  await image(page);
  const c = await noms();
  assert.equal(c.noms[0], r.nom);
  assert.deepEqual(c.defauts, []);
  await page.context().close();
});
