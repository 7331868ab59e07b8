// Les scripts qui parcourent la page (icônes, états vides, touches, étiquettes, abréviations) :
// un texte échappé reste du texte, chacun fait son travail, et aucun ne se relance sur ses propres changements.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

const PIEGE = '&lt;img src=x onerror="window.pris=1"&gt;';
const PIEGE_TEXTE = '<img src=x onerror="window.pris=1">';
const WALKERS = ['icones.js', 'vides.js', 'clavier.js', 'etiquettes.js', 'sigles.js'];

const CORPS = `
<main>
  <button id="b1">${PIEGE} Ctrl+K ▾</button>
  <button id="b2">×</button>
  <a href="#x" id="a1">&lt;b&gt;gras&lt;/b&gt; → suite</a>
  <p id="p1">${PIEGE} selon l’art. 700 CPC et Cass. Civ. 1re, puis encore le CPC.</p>
  <p id="p2">Le CPC, une seconde fois.</p>
  <p data-sans-sigles id="p3">CPC tel quel ${PIEGE}</p>
  <button id="b3">CJA</button>
  <div id="legende" data-lexique-de="#p1"></div>
  <div id="legende-vide" data-lexique-de="#p3"></div>
  <div class="empty-state" id="vide">${PIEGE} Aucune carte pour l’instant</div>
  <div class="empty-state" id="vide-resultat">Aucun résultat pour « x »</div>
  <label id="l1">&lt;i&gt;Nom&lt;/i&gt;</label><input id="champ">
  <span>Ville</span><input id="champ2">
  <select id="choix"><option>— Tribunal —</option><option>TJ</option></select>
  <div id="defile" style="height:40px;overflow:auto"><div style="height:400px">long</div></div>
</main>`;

function pageEssai(corps) {
  return `<!DOCTYPE html><html lang="fr"><head><meta charset="utf-8"><script src="donnees.js"></script>
<script src="taille.js"></script><link rel="stylesheet" href="style.css">
${WALKERS.map(s => `<script src="${s}" defer></script>`).join('')}</head>
<body><script src="theme.js"></script>${corps}</body></html>`;
}

async function ouvrirEssai({ mac = false } = {}) {
  const page = await nav.nouvellePage();
  if (mac) {
    await page.addInitScript(() => {
      Object.defineProperty(Navigator.prototype, 'platform', { get: () => 'MacIntel' });
      Object.defineProperty(Navigator.prototype, 'userAgentData', { get: () => undefined });
    });
  }
  await page.route(nav.base + 'flashcards.html*', r => r.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: pageEssai(CORPS) }));
  await page.goto(nav.base + 'flashcards.html');
  await page.waitForFunction(() => document.querySelector('#vide img.vide-image') && document.querySelector('#legende').textContent);
  await page.waitForTimeout(400);
  return page;
}

async function sansMutationPendant(page, ms) {
  return page.evaluate(ms => new Promise(resolve => {
    const vues = [];
    const o = new MutationObserver(e => vues.push(...e.map(x => x.type + ':' + (x.target.id || x.target.nodeName))));
    o.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true });
    setTimeout(() => { o.disconnect(); resolve(vues); }, ms);
  }), ms);
}

test('le texte échappé reste du texte après tous les marcheurs, y compris pour les ajouts', async () => {
  const page = await ouvrirEssai({ mac: true });
  const etat = await page.evaluate(() => ({
    pris: window.pris, images: document.querySelectorAll('img[src="x"], #a1 b, #l1 i').length,
    b1: document.getElementById('b1').textContent, a1: document.getElementById('a1').textContent,
    p1: document.getElementById('p1').textContent, p3: document.getElementById('p3').textContent,
    vide: document.getElementById('vide').textContent, l1: document.getElementById('l1').textContent,
  }));
  assert.equal(etat.pris, undefined);
  assert.equal(etat.images, 0);
  for (const cle of ['b1', 'p1', 'p3', 'vide']) assert.ok(etat[cle].includes('<img src=x onerror="window.pris=1">'), cle);
  assert.ok(etat.a1.includes('<b>gras</b>'));
  assert.ok(etat.l1.includes('<i>Nom</i>'));

  // Un ajout tardif, posé comme texte, passe par les mêmes marcheurs.
  await page.evaluate(t => {
    const b = document.createElement('button');
    b.id = 'tard';
    b.textContent = t + ' Ctrl ★ CPC';
    document.querySelector('main').append(b);
    const v = document.createElement('div');
    v.className = 'empty-state';
    v.textContent = t;
    document.querySelector('main').append(v);
  }, PIEGE_TEXTE);
  await page.waitForFunction(() => document.querySelector('#tard svg') && document.querySelectorAll('.empty-state img.vide-image').length === 2);
  await page.waitForTimeout(400);
  const tard = await page.evaluate(() => ({ t: document.getElementById('tard').textContent, pris: window.pris,
    images: document.querySelectorAll('img[src="x"]').length }));
  assert.equal(tard.pris, undefined);
  assert.equal(tard.images, 0);
  assert.ok(tard.t.startsWith('<img src=x onerror="window.pris=1"> ⌘ '));
  assert.ok(!tard.t.includes('★'));
  assert.equal(page.erreurs, undefined);
  await page.context().close();
});

test('au repos, aucun marcheur ne se relance sur ses propres changements', async () => {
  const page = await ouvrirEssai({ mac: true });
  assert.deepEqual(await sansMutationPendant(page, 1200), []);
  // Un changement de la page : une seule vague, puis le calme.
  await page.evaluate(() => { document.getElementById('p2').append(' Et la CJUE.'); });
  await page.waitForTimeout(800);
  assert.deepEqual(await sansMutationPendant(page, 1200), []);
  await page.context().close();
});

test('icônes : caractères remplacés dans les boutons et liens seulement, nom donné au bouton muet', async () => {
  const page = await ouvrirEssai();
  const r = await page.evaluate(() => ({
    b1: [document.querySelector('#b1 svg.oi-chevron-bas') !== null, document.getElementById('b1').textContent.includes('▾')],
    b2: [document.querySelector('#b2 svg.oi-croix') !== null, document.getElementById('b2').getAttribute('aria-label')],
    a1: document.querySelector('#a1 svg.oi-fleche-droite') !== null,
    p: document.querySelectorAll('p svg').length,
    api: OrdalisIcone('coche', 'x').getAttribute('class'),
    inconnue: OrdalisIcone('nulle'),
    ctrl: document.getElementById('b1').textContent.includes('Ctrl+K'),
  }));
  assert.deepEqual(r, { b1: [true, false], b2: [true, 'Fermer'], a1: true, p: 0, api: 'oi oi-coche x', inconnue: null, ctrl: true });
  await page.context().close();
});

test('touches : « Ctrl » devient « ⌘ » sur Apple, textes et bulles', async () => {
  const page = await ouvrirEssai({ mac: true });
  await page.evaluate(() => { document.getElementById('b2').title = 'Fermer (Ctrl W)'; });
  await page.waitForFunction(() => document.getElementById('b2').title === 'Fermer (⌘ W)');
  assert.ok((await page.textContent('#b1')).includes('⌘+K'));
  await page.context().close();
});

test('abréviations : marquées, la première écrite en entier hors des boutons, légendes triées', async () => {
  const page = await ouvrirEssai();
  const r = await page.evaluate(() => ({
    p1: [...document.querySelectorAll('#p1 abbr.sigle')].map(a => [a.textContent, a.title]),
    pleins: [...document.querySelectorAll('.sigle-plein')].map(s => s.parentElement.id + s.textContent),
    p2: document.querySelectorAll('#p2 abbr.sigle').length,
    p3: document.querySelectorAll('#p3 abbr').length,
    b3: [document.querySelectorAll('#b3 abbr.sigle').length, document.querySelectorAll('#b3 .sigle-plein').length],
    legende: document.getElementById('legende').textContent,
    gras: document.querySelector('#legende b').textContent,
    legendeSans: document.getElementById('legende').hasAttribute('data-sans-sigles'),
    vide: [document.getElementById('legende-vide').hidden, document.getElementById('legende-vide').textContent],
    tab: document.querySelector('#p1 abbr').tabIndex,
    choix: document.querySelectorAll('#choix abbr').length,
  }));
  assert.deepEqual(r.p1, [['CPC', 'Code de procédure civile'], ['Cass.', 'Cour de cassation'],
    ['Civ. 1re', 'première chambre civile de la Cour de cassation'], ['CPC', 'Code de procédure civile']]);
  assert.deepEqual(r.pleins.sort(), ['p1 (Code de procédure civile)', 'p1 (Cour de cassation)',
    'p1 (première chambre civile de la Cour de cassation)'].sort());
  assert.equal(r.p2, 1);
  assert.equal(r.p3, 0);
  assert.deepEqual(r.b3, [1, 0]);
  assert.equal(r.legende, 'Abréviations de cette liste : Cass. = Cour de cassation · Civ. 1re = première chambre civile de la Cour de cassation · CPC = Code de procédure civile');
  assert.equal(r.gras, 'Abréviations de cette liste');
  assert.equal(r.legendeSans, true);
  assert.deepEqual(r.vide, [true, '']);
  assert.equal(r.tab, 0);
  assert.equal(r.choix, 0);
  // Le focus clavier explique l'abréviation.
  await page.focus('#p2 abbr.sigle');
  assert.equal(await page.textContent('.sigle-bulle'), 'CPC : Code de procédure civile');
  await page.context().close();
});

test('abréviations : après un changement, seul ce qui a changé est relu, légende comprise', async () => {
  const page = await ouvrirEssai();
  const r = await page.evaluate(() => new Promise((fini) => {
    // Les parcours faits depuis la racine du document, pendant la vague qui suit les changements.
    const depuisLeCorps = [];
    const creer = Document.prototype.createTreeWalker;
    Document.prototype.createTreeWalker = function (racine, ...reste) {
      if (racine === document.body) depuisLeCorps.push(new Error().stack);
      return creer.call(this, racine, ...reste);
    };
    const p = document.createElement('p');
    p.id = 'ajout';
    p.textContent = 'Saisine du JAF.';
    document.querySelector('main').append(p);
    document.getElementById('p2').lastChild.data = ', puis le TJ.';
    const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
    const t = document.createElementNS('http://www.w3.org/2000/svg', 'text');
    t.textContent = 'CPC';
    svg.append(t);
    document.querySelector('main').append(svg);
    // Retirer tout le texte de la zone d'une légende la vide.
    document.getElementById('p1').replaceChildren();
    setTimeout(() => {
      Document.prototype.createTreeWalker = creer;
      fini({
        ajout: [...document.querySelectorAll('#ajout abbr.sigle')].map(a => a.textContent),
        p2: [...document.querySelectorAll('#p2 abbr.sigle')].map(a => a.textContent),
        svg: svg.querySelectorAll('abbr').length,
        legende: [document.getElementById('legende').hidden, document.getElementById('legende').textContent],
        depuisLeCorps: depuisLeCorps.filter(s => s.includes('sigles.js')).length,
      });
    }, 400);
  }));
  assert.deepEqual(r, { ajout: ['JAF'], p2: ['CPC', 'TJ'], svg: 0, legende: [true, ''], depuisLeCorps: 0 });
  await page.context().close();
});

test('états vides : image du jour ou de la nuit de l’outil, sauf pour « aucun résultat »', async () => {
  const page = await ouvrirEssai();
  assert.equal(await page.getAttribute('#vide img.vide-image', 'src'), 'img/vides/memo-jour.webp');
  assert.equal(await page.locator('#vide-resultat img').count(), 0);
  await page.evaluate(() => document.body.classList.add('sombre'));
  await page.waitForFunction(() => document.querySelector('#vide img').getAttribute('src') === 'img/vides/memo-nuit.webp');
  await page.waitForFunction(() => document.querySelector('#vide img').complete);
  assert.equal(await page.evaluate(() => document.querySelector('#vide img').naturalWidth), 480);
  assert.equal(await page.locator('#vide img.vide-image').count(), 1);
  await page.context().close();
});

test('étiquettes : noms donnés, étiquette reliée, zone qui défile focalisable', async () => {
  const page = await ouvrirEssai();
  const r = await page.evaluate(() => ({
    lien: document.getElementById('l1').htmlFor,
    champ2: document.getElementById('champ2').getAttribute('aria-label'),
    choix: document.getElementById('choix').getAttribute('aria-label'),
    defile: document.getElementById('defile').getAttribute('tabindex'),
  }));
  assert.deepEqual(r, { lien: 'champ', champ2: 'Ville', choix: '— Tribunal —', defile: '0' });
  await page.context().close();
});

test('états vides de Zezevovovo : sombres sauf sous body.light, accueil de démarrage compris', async () => {
  const page = await nav.nouvellePage();
  await page.route(nav.base + 'diligences.html*', r => r.fulfill({ status: 200, contentType: 'text/html; charset=utf-8',
    body: pageEssai('<div class="acc-demarrage" id="demarrage">Bienvenue</div><p class="empty-state" id="liste">Aucun litige.</p>') }));
  await page.goto(nav.base + 'diligences.html');
  await page.waitForFunction(() => document.querySelectorAll('img.vide-image').length === 2);
  assert.deepEqual(await page.locator('img.vide-image').evaluateAll(l => l.map(i => i.getAttribute('src'))),
    ['img/vides/diligences-nuit.webp', 'img/vides/diligences-nuit.webp']);
  await page.evaluate(() => document.body.classList.add('light'));
  await page.waitForFunction(() => [...document.querySelectorAll('img.vide-image')].every(i => i.getAttribute('src') === 'img/vides/diligences-jour.webp'));
  await page.context().close();
});
