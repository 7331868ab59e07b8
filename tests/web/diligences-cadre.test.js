// Le cadre de Zezevovovo dans Chromium : la page s'ouvre, les fenêtres modales isolent le reste et
// rendent le focus, le message bref, le lien profond vers une fiche.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur, demarrageFini } = require('./navigateur.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

// L'état partagé que le script des profils déclare, tenu ici par un remplaçant tant qu'il manque.
async function nouvellePage(opts) {
  const page = await nav.nouvellePage(opts);
  await page.addInitScript(() => {
    Object.assign(window, {
      DB: { soc: [], ctr: [], lit: [], cons: [] }, CNT: { s: 1, c: 1, l: 1, k: 1 },
      sortState: { ctr: { col: null, dir: 1 }, lit: { col: null, dir: 1 } }, editIdx: -1, editEvIdx: -1,
      currentLitIdx: -1, ctrTagFilter: [], tlFilter: { q: '', type: '' }, tags: { s: [], c: [], l: [], k: [] },
    });
  });
  return page;
}

async function ouvrir(opts = {}, suffixe = '') {
  const page = await nouvellePage({ viewport: { width: 1280, height: 860 }, ...opts });
  if (opts.avantChargement) await page.addInitScript(opts.avantChargement);
  await page.goto(nav.base + 'diligences.html' + suffixe);
  await page.waitForFunction(() => document.readyState === 'complete');
  return page;
}

test('la page s’ouvre : titre, régions, six scripts, aucune erreur', async () => {
  const page = await ouvrir();
  assert.equal(await page.title(), 'Zezevovovo — Ordalis');
  const r = await page.evaluate(() => ({
    ids: ['mobile-menu-btn', 'sb-overlay', 'sidebar', 'theme-btn', 'collapse-btn', 'nav', 'sb-pf-btn', 'main', 'toast', 'page-settings']
      .filter(id => !document.getElementById(id)),
    hote: !!document.querySelector('#sidebar [data-ordalis-nav].qvn-sb'),
    outils: !!document.querySelector('#main > .dil-outils [data-ordalis-outils]'),
    services: ['esc', 'toast', 'openM', 'closeM', 'fmtDate', 'sjJours', 'jxBadge', 'sjIso', 'animCount', 'skeletonTable', 'sjOuvrirAncre']
      .filter(n => typeof window[n] !== 'function'),
    piedDansMain: document.getElementById('main').lastElementChild.id,
    entrees: [...document.querySelectorAll('#nav .nav-item:not([hidden])')].map(e => e.dataset.page || e.dataset.action),
  }));
  assert.deepEqual(r.ids, []);
  assert.ok(r.hote && r.outils);
  assert.deepEqual(r.services, []);
  assert.equal(r.piedDansMain, 'sj-pied');
  assert.deepEqual(r.entrees, ['dashboard', 'contrats', 'litiges', 'consultations', 'societes', 'calendrier', 'rapport',
    'prescription', 'recherche', 'ai', 'donnees', 'kanban', 'previsionnel', 'stats']);
  assert.equal(page.erreurs, undefined);
  await page.context().close();
});

test('fenêtres : le reste devient inerte, une seconde fenêtre empile, le focus revient', async () => {
  const page = await ouvrir();
  await page.evaluate(() => {
    const b = document.createElement('button'); b.id = 'ouvreur'; b.textContent = 'Ouvrir';
    document.getElementById('main').appendChild(b);
    document.body.insertAdjacentHTML('beforeend',
      '<div class="modal-bg" id="m-a"><div class="modal"><h3>Première</h3><input type="hidden"><input disabled>'
      + '<input id="a-champ"><button id="a-suite">Suite</button></div></div>'
      + '<div class="modal-bg" id="m-b"><div class="modal"><h3 id="deja">Seconde</h3><textarea id="b-champ"></textarea></div></div>');
    document.getElementById('main').setAttribute('data-essai', '');
    document.getElementById('sb-overlay').inert = true; // rendu inerte par quelqu'un d'autre : doit le rester
    b.focus();
    openM('m-a');
  });
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'a-champ');
  let etat = await page.evaluate(() => ({
    inertes: [...document.body.children].filter(c => c.inert).map(c => c.id || c.tagName),
    actifs: [...document.body.children].filter(c => !c.inert && c.tagName !== 'SCRIPT').map(c => c.id || c.tagName),
    role: document.querySelector('#m-a .modal').getAttribute('role'),
    modal: document.querySelector('#m-a .modal').getAttribute('aria-modal'),
    titre: document.querySelector('#m-a .modal').getAttribute('aria-labelledby'),
    idTitre: document.querySelector('#m-a h3').id,
  }));
  assert.ok(etat.inertes.includes('main') && etat.inertes.includes('sidebar') && etat.inertes.includes('toast') && etat.inertes.includes('m-b'));
  assert.deepEqual(etat.actifs, ['m-a']);
  assert.deepEqual([etat.role, etat.modal, etat.titre, etat.idTitre], ['dialog', 'true', 'm-a-titre', 'm-a-titre']);

  // Seconde fenêtre ouverte depuis la première.
  await page.focus('#a-suite');
  await page.evaluate(() => openM('m-b'));
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'b-champ');
  etat = await page.evaluate(() => ({
    aInerte: document.getElementById('m-a').inert, bInerte: document.getElementById('m-b').inert,
    titre: document.querySelector('#m-b .modal').getAttribute('aria-labelledby'),
  }));
  assert.deepEqual(etat, { aInerte: true, bInerte: false, titre: 'deja' });

  // Un clic sur le fond (hors du contenu) ferme la seconde : la première redevient utilisable.
  await page.evaluate(() => document.getElementById('m-b').click());
  etat = await page.evaluate(() => ({
    b: document.getElementById('m-b').classList.contains('open'),
    aInerte: document.getElementById('m-a').inert, mainInerte: document.getElementById('main').inert,
    focus: document.activeElement.id,
  }));
  assert.deepEqual(etat, { b: false, aInerte: false, mainInerte: true, focus: 'a-suite' });

  // Un clic dans le contenu ne ferme rien ; closeM de la dernière libère toute la page.
  await page.click('#a-champ');
  assert.equal(await page.evaluate(() => document.getElementById('m-a').classList.contains('open')), true);
  await page.evaluate(() => closeM('m-a'));
  etat = await page.evaluate(() => ({
    inertes: [...document.querySelectorAll('[inert]')].map(e => e.id),
    focus: document.activeElement.id,
  }));
  assert.deepEqual(etat, { inertes: ['sb-overlay'], focus: 'ouvreur' });

  // Un champ choisi aussitôt l'ouverture garde le focus : le premier champ ne le lui prend pas.
  // Le premier champ serait servi 30 ms après l'ouverture : l'horloge de l'essai passe ce délai.
  await page.clock.install();
  await page.evaluate(() => { openM('m-a'); document.getElementById('a-suite').focus(); });
  await page.clock.runFor(30);
  const garde = await page.evaluate(() => {
    const focus = document.activeElement.id;
    closeM('m-a');
    return focus;
  });
  assert.equal(garde, 'a-suite');
  assert.equal(page.erreurs, undefined);
  await page.context().close();
});

test('message bref : texte, remplacement, 3 s, icône sans rien d’actif', async () => {
  const page = await nouvellePage();
  await page.clock.install({ time: new Date('2026-12-16T10:00:00') });
  await page.goto(nav.base + 'diligences.html');
  await page.waitForFunction(() => typeof toast === 'function');
  const etat = () => page.evaluate(() => {
    const t = document.getElementById('toast');
    return { classe: t.className, texte: t.textContent, html: t.innerHTML };
  });
  await page.evaluate(() => toast('<b>Enregistré</b>'));
  assert.deepEqual(await etat(), { classe: 'show ok', texte: '<b>Enregistré</b>', html: '&lt;b&gt;Enregistré&lt;/b&gt;' });
  await page.clock.runFor(2000);
  await page.evaluate(() => toast('Refusé', 'err'));
  await page.clock.runFor(2000); // 4 s après le premier : le second reste
  assert.equal((await etat()).classe, 'show err');
  await page.clock.runFor(1100);
  assert.equal((await etat()).classe, '');

  await page.evaluate(() => toast('<svg viewBox="0 0 8 8" onload="window.__x=1"><path d="M0 0h8" onclick="window.__x=2"/></svg> <img src=x onerror="window.__x=3">Copié'));
  const r = await etat();
  assert.match(r.html, /^<svg viewBox="0 0 8 8"><path d="M0 0h8"><\/path><\/svg> Copié$/);
  await page.clock.runFor(50);
  assert.equal(await page.evaluate(() => window.__x), undefined);
  await page.context().close();
});

// Des remplaçants des registres, du dossier et de la navigation, posés par l'essai.
function remplacants(actif) {
  window.sjProfils._pfActive = actif;
  window.DB = {
    lit: [{ ref: 'LIT-0001', obj: 'Loyers' }, { ref: 'LIT-0002', obj: 'Vice caché' }],
    ctr: [{ ref: 'CTR-0001', titre: 'Bail' }],
    soc: [{ ref: 'SOC-0001', nom: 'Alpha' }, { ref: 'SOC-0002', nom: 'Bêta' }],
    cons: [{ ref: 'CONS-0001', obj: 'Avis' }],
  };
  window.appels = [];
  // « tot » : pendant l'appel de sjOuvrirAncre ; « tard » : par une minuterie, après lui.
  window.dansAppel = false;
  const note = (nom) => (...a) => window.appels.push([nom, ...a, window.dansAppel ? 'tot' : 'tard']);
  window.goPage = note('goPage');
  window.openTimeline = note('openTimeline');
  window.editCons = note('editCons');
  window.showDetailModal = note('showDetailModal');
}

test('lien profond : profil attendu, fiches trouvées ou non, ordre, adresse nettoyée', async () => {
  const page = await ouvrir();
  await demarrageFini(page);
  const suivre = async (hash, actif) => page.evaluate(async ([hash, actif, src]) => {
    (0, eval)(src)(actif);
    history.replaceState(null, '', location.pathname + hash);
    window.dansAppel = true; sjOuvrirAncre(); window.dansAppel = false;
    await new Promise(r => setTimeout(r, 250));
    return { appels: window.appels, hash: location.hash, toast: document.getElementById('toast').textContent,
      classe: document.getElementById('toast').className, x: window.__x };
  }, [hash, actif, '(' + remplacants.toString() + ')']);

  let r = await suivre('#pf=B&lit=LIT-0002', 'A');
  assert.deepEqual(r.appels, []);
  assert.equal(r.hash, '#pf=B&lit=LIT-0002');
  r = await page.evaluate(async () => { window.sjProfils._pfActive = 'B'; window.dansAppel = true; sjOuvrirAncre(); window.dansAppel = false; await new Promise(res => setTimeout(res, 250)); return { appels: window.appels, hash: location.hash }; });
  assert.deepEqual(r, { appels: [['goPage', 'litiges', 'tot'], ['openTimeline', 1, 'tard']], hash: '' });

  r = await suivre('#lit=LIT-0001&soc=SOC-0002', 'A');
  assert.deepEqual(r.appels, [['goPage', 'litiges', 'tot'], ['showDetailModal', 'soc', 1, 'tot'], ['openTimeline', 0, 'tard']]);
  r = await suivre('#ctr=CTR-0001&cons=CONS-0001', 'A');
  assert.deepEqual(r.appels, [['showDetailModal', 'ctr', 0, 'tot'], ['goPage', 'consultations', 'tot'], ['editCons', 0, 'tot']]);

  r = await suivre('#pf=A&lit=LIT-9999', 'A');
  assert.deepEqual([r.appels, r.hash, r.toast, r.classe], [[], '', 'Fiche introuvable : LIT-9999', 'show err']);

  r = await suivre('#soc=' + encodeURIComponent('<svg onload=window.__x=1>'), 'A');
  assert.equal(r.x, undefined);
  assert.match(r.toast, /^Fiche introuvable : /);
  assert.equal(r.hash, '');

  r = await suivre('#pf=A', 'A'); // aucune fiche nommée : l'adresse reste
  assert.equal(r.hash, '#pf=A');
  await page.context().close();
});

test('lien profond demandé avant le chargement : la fenêtre ouverte survit à la fermeture forcée', async () => {
  const page = await ouvrir({
    avantChargement: () => {
      document.addEventListener('DOMContentLoaded', () => {
        document.body.insertAdjacentHTML('beforeend', '<div class="modal-bg" id="m-detail"><div class="modal"><h3>Détail</h3></div></div>');
        sjOuvrirAncre(); // trop tôt : attend la fin du chargement
      });
      window.addEventListener('load', () => {
        window.sjProfils._pfActive = 'A';
        window.DB = { soc: [{ ref: 'SOC-0001' }], ctr: [], lit: [], cons: [] };
        window.showDetailModal = () => openM('m-detail');
      });
    },
  }, '#soc=SOC-0001');
  const r = await page.evaluate(() => ({ ouvert: document.getElementById('m-detail').classList.contains('open'), hash: location.hash,
    mainInerte: document.getElementById('main').inert }));
  assert.deepEqual(r, { ouvert: true, hash: '', mainInerte: true });
  await page.context().close();
});

test('menu des écrans étroits : bouton, voile, choix d’une entrée, élargissement', async () => {
  const page = await ouvrir({ viewport: { width: 700, height: 800 } });
  const etat = () => page.evaluate(() => ({
    tiroir: document.getElementById('sidebar').classList.contains('mobile-open'),
    voile: document.getElementById('sb-overlay').classList.contains('open'),
    debord: document.body.style.overflow,
  }));
  await page.click('#mobile-menu-btn');
  assert.deepEqual(await etat(), { tiroir: true, voile: true, debord: 'hidden' });
  await page.evaluate(() => document.getElementById('sb-overlay').click());
  assert.deepEqual(await etat(), { tiroir: false, voile: false, debord: '' });
  await page.click('#mobile-menu-btn');
  await page.evaluate(() => document.querySelector('#nav .nav-item[data-page="litiges"]').click());
  assert.equal((await etat()).tiroir, false);
  await page.click('#mobile-menu-btn');
  await page.setViewportSize({ width: 1100, height: 800 });
  await page.waitForFunction(() => !document.getElementById('sidebar').classList.contains('mobile-open'));
  await page.context().close();
});

test('fenêtre de détail : icônes des actions, un clic ferme la fenêtre et lance l’action', async () => {
  const page = await ouvrir();
  await demarrageFini(page);
  // La tuile du risque financier ouvre sa fenêtre : « Litiges » sans icône, « Statistiques » avec la sienne.
  const r = await page.evaluate(() => {
    window.DB = { soc: [], ctr: [], cons: [], lit: [{ ref: 'LIT-0001', obj: 'Loyers', stat: 'Actif', niv: 'Critique', risque: '1000', events: [] }] };
    document.getElementById('profile-screen').classList.remove('visible');
    // L'accueil est déjà la page montrée : un goPage redessinerait les tuiles 80 ms plus tard, sans
    // leurs écouteurs pendant un instant, et le second clic de l'essai pourrait tomber dans ce creux.
    if (!document.getElementById('page-dashboard').classList.contains('active')) throw new Error('accueil non montré');
    renderDash();
    attachKpiListeners();
    document.querySelector('#dash-kpis .kpi[data-kpi="rt"]').click();
    const icone = (nom) => {
      const modele = document.createElement('template');
      modele.innerHTML = String(sjSuivi._TB_ICONES[nom]);
      const svg = modele.content.querySelector('svg');
      return svg.getAttribute('viewBox') + ' ' + svg.innerHTML;
    };
    const decrire = (b) => {
      const svg = b.querySelector('svg');
      const t = svg && svg.getBoundingClientRect();
      return { texte: b.textContent.trim(), icone: svg ? svg.getAttribute('viewBox') + ' ' + svg.innerHTML : null,
        taille: t ? [t.width, t.height] : null, avantLeTexte: svg ? b.firstChild === svg : null };
    };
    return {
      titre: decrire(document.querySelector('.fm-pop .fm-pop-title')),
      actions: [...document.querySelectorAll('.fm-pop .fm-pop-foot button')].map(decrire),
      attendues: { euro: icone('euro'), graphique: icone('graphique') },
    };
  });
  assert.deepEqual(r.titre, { texte: 'Risque financier', icone: r.attendues.euro, taille: [14, 14], avantLeTexte: true });
  assert.deepEqual(r.actions, [
    { texte: 'Litiges', icone: null, taille: null, avantLeTexte: null },
    // Dans un bouton, l'icône prend la taille des icônes de boutons.
    { texte: 'Statistiques', icone: r.attendues.graphique, taille: [13, 13], avantLeTexte: true },
  ]);
  // Un nom d'icône inconnu laisse le libellé seul.
  const inconnue = await page.evaluate(() => {
    fmPopShow(document.getElementById('main'), 'Essai', [], [{ label: 'Kanban', icone: 'inexistante', fn: "goPage('kanban')" }]);
    const b = document.querySelector('.fm-pop .fm-pop-foot button');
    return [b.textContent, b.children.length];
  });
  assert.deepEqual(inconnue, ['Kanban', 0]);
  // Le clic passe par l'interprète des actions de la page : la fenêtre se ferme, la page change.
  await page.evaluate(() => document.querySelector('#dash-kpis .kpi[data-kpi="rt"]').click());
  await page.click('.fm-pop .fm-pop-foot button:has-text("Statistiques")');
  const apres = await page.evaluate(() => ({ fenetres: document.querySelectorAll('.fm-pop').length,
    page: document.querySelector('.page.active').id }));
  assert.deepEqual(apres, { fenetres: 0, page: 'page-stats' });
  assert.equal(page.erreurs, undefined);
  await page.context().close();
});
