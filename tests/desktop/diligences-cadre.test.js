// Zezevovovo dans la fenêtre de bureau (WebKitGTK) : la page s'ouvre avec sa feuille et ses six
// scripts, les fenêtres modales isolent le reste, les cales des vieux Safari n'agissent pas.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { demarrer } = require('./pilote.js');

test('diligences.html s’ouvre dans la fenêtre', async () => {
  const o = await demarrer();
  try {
    await o.naviguer('ordalis://localhost/diligences.html');
    await o.attendre(() => o.executer('return document.readyState === "complete" && typeof window.sjOuvrirAncre === "function"'), 15000);
    assert.equal(await o.titre(), 'Zezevovovo — Ordalis');
    const r = await o.executer(`
      const fonctions = ['esc', 'toast', 'openM', 'closeM', 'fmtDate', 'sjJours', 'jxBadge', 'sjIso', 'animCount', 'skeletonTable', 'applyHue', 'renderSettings'];
      return JSON.stringify({
        manquantes: fonctions.filter(n => typeof window[n] !== 'function'),
        menu: Math.round(document.getElementById('sidebar').getBoundingClientRect().width),
        feuille: getComputedStyle(document.body).getPropertyValue('--radius-lg').trim(),
        navigation: !!document.querySelector('#sidebar [data-ordalis-nav] a, #sidebar [data-ordalis-nav] button'),
        safari: document.documentElement.classList.contains('is-safari'),
        vh: document.documentElement.style.getPropertyValue('--vh') === (innerHeight / 100) + 'px',
        pied: document.getElementById('main').lastElementChild.id,
      });`);
    assert.deepEqual(JSON.parse(r), { manquantes: [], menu: 240, feuille: '12px', navigation: true, safari: false, vh: true, pied: 'sj-pied' });

    const inertes = await o.executerAsync(`
      const fin = arguments[arguments.length - 1];
      document.body.insertAdjacentHTML('beforeend', '<div class="modal-bg" id="m-bureau"><div class="modal"><h3>Essai</h3><input id="bureau-champ"></div></div>');
      document.getElementById('theme-btn').focus();
      openM('m-bureau');
      setTimeout(() => {
        const avant = [document.getElementById('main').inert, document.getElementById('sidebar').inert, document.activeElement.id];
        closeM('m-bureau');
        fin(JSON.stringify({ avant, apres: [document.getElementById('main').inert, document.activeElement.id] }));
      }, 120);`);
    assert.deepEqual(JSON.parse(inertes), { avant: [true, true, 'bureau-champ'], apres: [false, 'theme-btn'] });
  } finally {
    await o.arreter();
  }
});

// Le moteur de la fenêtre repeint chaque texte SVG à chaque image : le graphe n'écrit que les noms
// lisibles ; liens et nœuds sont peints dans la toile, le SVG n'a pas d'autre élément.
test('graphe : des noms lisibles seulement, d’autres au zoom, le nœud survolé nommé', async () => {
  const o = await demarrer();
  try {
    await o.naviguer('ordalis://localhost/diligences.html');
    await o.attendre(() => o.executer('return document.readyState === "complete" && typeof window.goPage === "function"'), 15000);
    const r = await o.executerAsync(`
      const fin = arguments[arguments.length - 1];
      window.DB = { soc: Array.from({ length: 20 }, (_, i) => ({ ref: 'SOC-' + i, nom: 'Société ' + i })),
        ctr: Array.from({ length: 80 }, (_, i) => ({ ref: 'CTR-' + i, soc: 'Société ' + (i % 20) })),
        lit: Array.from({ length: 150 }, (_, i) => ({ ref: 'LIT-' + i, adv: 'Société ' + (i % 20), ctr: 'CTR-' + (i % 80) })), cons: [] };
      const b = document.getElementById('notif-banner'); if (b) b.classList.remove('show');
      goPage('graphe');
      const svg = document.getElementById('graph-svg');
      const noms = () => [...svg.querySelectorAll('.g-noms > text.g-label')].map((t) => t.textContent);
      const image = () => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
      const pret = () => document.getElementById('graph-stats').textContent === '250 nœuds · 380 liens' && !document.getElementById('graph-zone').hasAttribute('aria-busy');
      // Un point du cercle d'un nœud qu'aucun nœud peint après lui ne couvre.
      const ou = (n) => {
        const i = gNodes.indexOf(n), v = sjInterne._tbVueGraphe, z = svg.getBoundingClientRect();
        for (let a = 0; a < 2 * Math.PI; a += Math.PI / 12) {
          const x = n.x + Math.cos(a) * n.r * 0.65, y = n.y + Math.sin(a) * n.r * 0.65;
          const dx = v.px + x * v.zoom, dy = v.py + y * v.zoom;
          if (dx > 20 && dy > 20 && dx < z.width - 20 && dy < z.height - 20 && gNodes.slice(i + 1).every((m) => Math.hypot(m.x - x, m.y - y) > m.r + 4)) {
            return { x: z.left + dx, y: z.top + dy, dx, dy };
          }
        }
        return null;
      };
      (async () => {
        for (let k = 0; k < 300 && !pret(); k++) await new Promise((ok) => setTimeout(ok, 50));
        const a = noms();
        const autres = svg.querySelectorAll('circle, line, path, text:not(.g-label)').length;
        const toile = document.getElementById('graph-toile');
        const peinte = (p) => toile.getContext('2d').getImageData(Math.round(p.dx * toile.width / toile.getBoundingClientRect().width),
          Math.round(p.dy * toile.height / toile.getBoundingClientRect().height), 1, 1).data[3];
        const z = svg.getBoundingClientRect();
        for (let k = 0; k < 20; k++) svg.dispatchEvent(new WheelEvent('wheel', { deltaY: -100, clientX: z.left + z.width / 2, clientY: z.top + z.height / 2, bubbles: true, cancelable: true }));
        await image();
        const b = noms();
        const n = gNodes.find((m) => m.type === 'lit' && !b.includes(m.label) && ou(m));
        const p = ou(n);
        svg.dispatchEvent(new MouseEvent('mousemove', { clientX: p.x, clientY: p.y, bubbles: true }));
        await image();
        const survol = [...svg.querySelectorAll('.g-survol > text.g-label')].map((t) => t.textContent);
        const bulle = document.getElementById('graph-tooltip');
        fin(JSON.stringify({ pret: pret(), a: a.length, autres, nouveaux: b.filter((x) => !a.includes(x)).length,
          survolNomme: survol.includes(n.label), bulle: bulle.hidden ? '' : bulle.querySelector('strong').textContent, peint: peinte(p),
          attendu: n.fullLabel }));
      })().catch((e) => fin(JSON.stringify({ erreur: String(e) })));`);
    const v = JSON.parse(r);
    assert.ok(v.pret && v.a > 20 && v.a < 250, r);
    assert.equal(v.autres, 0);
    assert.ok(v.nouveaux > 0, r);
    assert.equal(v.survolNomme, true);
    assert.equal(v.bulle, v.attendu);
    assert.equal(v.peint, 255, 'le nœud survolé peint, net');
  } finally {
    await o.arreter();
  }
});
