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
