// La fenêtre : ouverture sur la page d'accueil embarquée, fenetre.json, fermeture, une instance.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { demarrer, lancerSansPilote, nouveauDossier, pause } = require('./pilote.js');

// Les fenêtres visibles du programme titrées « Ordalis », avec leur géométrie sous Xvfb (sans
// gestionnaire de fenêtres, la position est exactement celle que GTK demande).
function fenetres(pid) {
  let ids;
  try {
    ids = execFileSync('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(pid), '--name', '^Ordalis$'])
      .toString().trim().split('\n').filter(Boolean);
  } catch { return []; }
  return ids.map(id => {
    const t = execFileSync('xdotool', ['getwindowgeometry', id]).toString();
    const [, x, y] = t.match(/Position: (-?\d+),(-?\d+)/);
    const [, l, h] = t.match(/Geometry: (\d+)x(\d+)/);
    return { id, x: +x, y: +y, largeur: +l, hauteur: +h };
  });
}
async function laFenetre(o) { return o.attendre(() => fenetres(o.pid)[0]); }

const fichierEtat = o => path.join(o.dossierApp, 'fenetre.json');
const DEFAUT = '{"x":320.0,"y":110.0,"largeur":1280.0,"hauteur":860.0,"agrandie":false}';

function dossierAvecEtat(texte) {
  const d = nouveauDossier();
  const app = path.join(d, 'data', 'com.ordalis.ordalis');
  fs.mkdirSync(app, { recursive: true });
  fs.writeFileSync(path.join(app, 'fenetre.json'), texte);
  return d;
}

test('la fenêtre « Ordalis » s’ouvre sur ordalis://localhost/Hub.html, 1280 × 860 au centre', async () => {
  const o = await demarrer();
  try {
    assert.equal(await o.adresse(), 'ordalis://localhost/Hub.html');
    const f = await laFenetre(o);
    assert.deepEqual([f.x, f.y, f.largeur, f.hauteur], [320, 110, 1280, 860]);
    // On ne la rend pas plus petite que 860 × 560.
    execFileSync('xdotool', ['windowsize', f.id, '500', '400']);
    // La taille demandée est ramenée au minimum.
    await o.attendre(() => { const g = fenetres(o.pid)[0]; return g && g.largeur === 860 && g.hauteur === 560; });
    // Fermée par SIGTERM : l'état (ici la taille minimale) est écrit, le processus sort.
    o.signal('SIGTERM');
    await o.finProgramme();
    assert.equal(fs.readFileSync(fichierEtat(o), 'utf8'),
      '{"x":320.0,"y":110.0,"largeur":860.0,"hauteur":560.0,"agrandie":false}');
  } finally {
    await o.arreter();
  }
});

test('contexte sécurisé, politique de sécurité dans l’en-tête, eval refusé', async () => {
  const o = await demarrer();
  try {
    assert.equal(await o.executer('return window.isSecureContext'), true);
    assert.equal(await o.executer('return typeof crypto.subtle === "object" && crypto.subtle !== null'), true);
    const entetes = await o.executerAsync(`const fin = arguments[0];
      Promise.all(['Hub.html', 'icons/favicon.svg'].map(n => fetch(n).then(r =>
        [r.status, r.headers.get('content-type'), r.headers.get('content-security-policy')])))
        .then(fin, e => fin(String(e)));`);
    const [page, image] = entetes;
    assert.equal(page[0], 200);
    assert.equal(page[1], 'text/html');
    assert.match(page[2], /^default-src 'self'; script-src 'self' 'unsafe-inline'; /);
    assert.equal(Buffer.byteLength(page[2]), 516);
    assert.deepEqual(image, [200, 'image/svg+xml', null]);
    assert.equal(await o.executer(`try { eval('1'); return 'exécuté'; } catch (e) { return e.name; }`), 'EvalError');
    // Un gestionnaire en ligne s'exécute, lui.
    assert.equal(await o.executer(`const b = document.createElement('button');
      b.setAttribute('onclick', 'window.__clic = 1'); document.body.append(b); b.click(); return window.__clic;`), 1);
  } finally {
    await o.arreter();
  }
});

test('le cadre principal ne quitte pas les pages de l’application ; https part au navigateur', async () => {
  // Un faux xdg-open, premier sur le PATH, note chaque adresse qu'on lui confie.
  const dossier = nouveauDossier();
  const bin = path.join(dossier, 'bin');
  fs.mkdirSync(bin);
  const notes = path.join(dossier, 'xdg-open.log');
  fs.writeFileSync(path.join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$*" >> '${notes}'\n`, { mode: 0o755 });
  const confiees = () => (fs.existsSync(notes) ? fs.readFileSync(notes, 'utf8').split('\n').filter(Boolean) : []);
  const o = await demarrer({ dossier, env: { PATH: `${bin}:${process.env.PATH}` } });
  try {
    for (const ailleurs of ['http://127.0.0.1:9/', 'file:///etc/hostname', 'https://exemple.invalid/nav',
      'ordalis-data://localhost/all', 'data:text/html,<p>x</p>', 'ordalis://autre/Hub.html']) {
      await o.executer('location.href = arguments[0]', ailleurs);
      await pause(400);
      assert.equal(await o.adresse(), 'ordalis://localhost/Hub.html', ailleurs);
      assert.equal(await o.executer('return document.readyState'), 'complete', ailleurs);
    }
    // Seule l'adresse https a été confiée au navigateur du système.
    await o.attendre(() => confiees().length > 0, 5000);
    assert.deepEqual(confiees(), ['https://exemple.invalid/nav']);
    // Une nouvelle fenêtre n'est jamais ouverte.
    assert.equal(await o.executer(`return window.open('http://127.0.0.1:9/') === null`), true);
    assert.equal(fenetres(o.pid).length, 1);
    // Un PDF dans un cadre blob: s'affiche dans le lecteur du moteur (ni bloqué ni téléchargé).
    await o.executer(`const pdf = '%PDF-1.1\\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\\n' +
        '2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\\n3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 99 99]>>endobj\\n' +
        'trailer<</Root 1 0 R>>\\n%%EOF';
      const f = document.createElement('iframe');
      f.src = URL.createObjectURL(new Blob([pdf], { type: 'application/pdf' }));
      document.body.prepend(f);`);
    await o.attendre(() => /PDF\.js/.test(o.journal()), 30000);
    // Un téléchargement que les pages n'interceptent pas est annulé : rien n'arrive sur le disque.
    await o.executer(`const a = document.createElement('a');
      a.href = 'ordalis://localhost/icons/icon-192.png'; a.download = 'icone.png'; a.id = 'telecharger';
      a.textContent = 'télécharger'; document.body.prepend(a);`);
    await o.cliquer('#telecharger');
    // Annulé avant toute écriture : le journal le dit quand c'est fait.
    await o.attendre(() => /ordalis: téléchargement annulé ordalis:\/\/localhost\/icons\/icon-192\.png/.test(o.journal()), 5000);
    const tout = d => fs.readdirSync(d, { withFileTypes: true }).flatMap(e =>
      e.isDirectory() ? tout(path.join(d, e.name)) : [e.name]);
    assert.deepEqual(tout(path.join(dossier, 'home')).filter(n => /icone|icon-192/.test(n)), []);
    assert.equal(await o.adresse(), 'ordalis://localhost/Hub.html');
    // Une page de l'application, elle, s'ouvre.
    await o.executer(`location.href = 'ordalis://localhost/confidentialite.html'`);
    await o.attendre(async () => (await o.adresse()) === 'ordalis://localhost/confidentialite.html');
  } finally {
    await o.arreter();
  }
});

test('fenetre.json : une fenêtre déplacée et redimensionnée revient telle quelle', async () => {
  let o = await demarrer({ dossier: dossierAvecEtat('{"x":100,"y":50,"largeur":900,"hauteur":600,"agrandie":false}') });
  try {
    let f = await laFenetre(o);
    assert.deepEqual([f.x, f.y, f.largeur, f.hauteur], [100, 50, 900, 600]);
    execFileSync('xdotool', ['windowmove', f.id, '210', '140']);
    execFileSync('xdotool', ['windowsize', f.id, '1000', '700']);
    await o.attendre(() => { const g = fenetres(o.pid)[0]; return g && g.x === 210 && g.largeur === 1000; });
    // La page voit la nouvelle taille : le programme a reçu le déplacement et le redimensionnement.
    await o.attendre(async () => (await o.executer('return [innerWidth, innerHeight].join()')) === '1000,700');
    o = await o.redemarrer();
    assert.equal(fs.readFileSync(fichierEtat(o), 'utf8'),
      '{"x":210.0,"y":140.0,"largeur":1000.0,"hauteur":700.0,"agrandie":false}');
    f = await laFenetre(o);
    assert.deepEqual([f.x, f.y, f.largeur, f.hauteur], [210, 140, 1000, 700]);
  } finally {
    await o.arreter();
  }
});

test('fenetre.json abîmé ou trop petit : la fenêtre par défaut, sans plantage', async () => {
  const cas = [
    ['{"x":100,"y":50,"largeur":859,"hauteur":900,"agrandie":true}', 'sous la largeur minimale'],
    ['{"x":100,"y":50,"largeur":900,"hauteur":600,"agrandie":false}x', 'suivi d’autre chose'],
    ['{"x":100,"x":100,"y":50,"largeur":900,"hauteur":600,"agrandie":false}', 'clé répétée'],
    ['\u0000\u00ff{{{', 'illisible'],
  ];
  for (const [texte, pourquoi] of cas) {
    const o = await demarrer({ dossier: dossierAvecEtat(texte) });
    try {
      const f = await laFenetre(o);
      assert.deepEqual([f.x, f.y, f.largeur, f.hauteur], [320, 110, 1280, 860], pourquoi);
      o.signal('SIGTERM');
      await o.finProgramme();
      assert.equal(fs.readFileSync(fichierEtat(o), 'utf8'), DEFAUT, pourquoi);
    } finally {
      await o.arreter();
    }
  }
  // Une position hors de tout écran : la taille seulement.
  const o = await demarrer({ dossier: dossierAvecEtat('{"x":5000,"y":50,"largeur":900,"hauteur":600,"agrandie":false}') });
  try {
    const f = await laFenetre(o);
    assert.deepEqual([f.largeur, f.hauteur], [900, 600]);
    assert.ok(f.x < 1920, JSON.stringify(f));
  } finally {
    await o.arreter();
  }
});

test('la fermeture laisse la page recevoir beforeunload et pagehide', async () => {
  const o = await demarrer();
  try {
    await o.executer(`addEventListener('beforeunload', () => console.log('[essai] beforeunload'));
      addEventListener('pagehide', () => console.log('[essai] pagehide'));`);
    o.signal('SIGTERM');
    await o.finProgramme();
    // La sortie du programme arrive par un tube : elle peut suivre de peu sa fin.
    await o.attendre(() => /\[essai\] pagehide/.test(o.journal()), 3000).catch(() => {});
    assert.match(o.journal(), /\[essai\] beforeunload/);
    assert.match(o.journal(), /\[essai\] pagehide/);
  } finally {
    await o.arreter();
  }
});

const fenetreActive = () => { try { return execFileSync('xdotool', ['getwindowfocus']).toString().trim(); } catch { return ''; } };

test('un second lancement fait passer la fenêtre ouverte devant et s’arrête ; un autre dossier a la sienne', async () => {
  const a = await demarrer();
  let b;
  try {
    // Un autre dossier de données : sa propre fenêtre, à côté de la première, qui prend le focus.
    b = await demarrer();
    const fa = await laFenetre(a), fb = await laFenetre(b);
    assert.notEqual(fa.id, fb.id);
    execFileSync('xdotool', ['windowfocus', '--sync', fb.id]);
    assert.equal(fenetreActive(), fb.id);

    const debut = Date.now();
    const r = await lancerSansPilote({ dossier: a.dossier });
    assert.equal(r.code, 0, r.stderr);
    assert.ok(Date.now() - debut < 5000, `second lancement en ${Date.now() - debut} ms`);
    assert.match(r.stderr, /^Ordalis est déjà ouvert sur ce dossier de données \(.+\) : sa fenêtre passe devant\.$/m);
    await a.attendre(() => fenetreActive() === fa.id, 5000);
    assert.equal(await a.executer('return document.hasFocus()'), true);
    // Toujours une seule fenêtre pour le premier, intacte.
    assert.equal(fenetres(a.pid).length, 1);
    assert.equal(await a.executer('return document.readyState'), 'complete');
  } finally {
    if (b) await b.arreter();
    await a.arreter();
  }
});

test('sans bus de session, un second lancement sur le même dossier le dit et s’arrête', async () => {
  const o = await demarrer();
  try {
    const r = await lancerSansPilote({ dossier: o.dossier, args: ['--automation'],
      env: { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/ordalis-sans-bus' } });
    assert.equal(r.code, 1);
    assert.match(r.stderr, /Ordalis est déjà ouvert sur ce dossier de données/);
    assert.equal(await o.executer('return document.readyState'), 'complete');
  } finally {
    await o.arreter();
  }
});

test('la vue parle français quelle que soit la langue du système : un champ de date en JJ/MM/AAAA', async () => {
  const o = await demarrer({ env: { LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8', LANGUAGE: '' } });
  try {
    assert.deepEqual(await o.executer('return [navigator.language, Intl.DateTimeFormat().resolvedOptions().locale]'),
      ['fr-FR', 'fr-FR']);
    await o.executer(`const c = document.createElement('input'); c.type = 'date'; c.id = 'essai-date';
      document.querySelector('main').prepend(c); c.focus();`);
    // Saisie champ par champ (→ passe au suivant) : le premier champ est le jour, puis le mois, puis l'année.
    const id = await o.trouver('#essai-date');
    await o._requete('POST', o._s(`/element/${id}/value`), { text: '17\uE01412\uE0142026' });
    assert.equal(await o.executer('return document.getElementById("essai-date").value'), '2026-12-17');
  } finally {
    await o.arreter();
  }
});

// Les textes propres à GTK et à WebKit (boîtes de fichiers et d'impression, messages des champs)
// viennent de leurs traductions : en français, même sous une session en anglais ou en « C » nue.
test('les textes de GTK et de WebKit en français quelle que soit la locale de la session', async () => {
  for (const env of [{ LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8', LANGUAGE: '' }, { LANG: 'C', LC_ALL: 'C', LANGUAGE: 'en' }, { LANG: 'C.UTF-8', LC_ALL: '', LC_MESSAGES: 'C', LANGUAGE: 'en_US:en' }]) {
    const o = await demarrer({ env });
    try {
      const message = await o.executer(`const c = document.createElement('input'); c.required = true;
        document.body.append(c); const m = c.validationMessage; c.remove(); return m;`);
      assert.equal(message, 'Remplir ce champ', `${JSON.stringify(env)} : ${message}`);
    } finally {
      await o.arreter();
    }
  }
});

test('sans écran : « error while building Ordalis » et un code non nul', async () => {
  const r = await lancerSansPilote({ env: { DISPLAY: undefined, WAYLAND_DISPLAY: undefined } });
  assert.notEqual(r.code, 0);
  assert.match(r.stderr, /error while building Ordalis/);
});
