// Le disque qui refuse et les droits des dossiers, dans le vrai programme.
//
// Disque plein : un petit tmpfs monté sur le dossier Magasin (le test tourne en root, comme
// scripts/tester sur la machine d'intégration) ; sans droit de monter, un dossier Magasin en
// lecture seule (chmod) donne le même refus à un compte ordinaire.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { demarrer } = require('./pilote.js');

// Le ménage d'un essai : un processus de la vue peut encore écrire son cache de shaders après la
// fermeture ; le dossier temporaire restant n'est pas une faute de l'essai.
function effacer(racine) {
  try { fs.rmSync(racine, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 }); }
  catch (e) { console.log(`[essai] dossier temporaire laissé : ${racine} (${e.code})`); }
}

const pause = (ms) => new Promise((r) => setTimeout(r, ms));
const DEBUT_ALERTE = 'Enregistrement impossible : disque plein ou en lecture seule.';
const mode = (chemin) => (fs.lstatSync(chemin).mode & 0o777).toString(8);

function monterTmpfs(dossier, taille) {
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', `size=${taille},mode=0700`, 'tmpfs', dossier], { stdio: 'pipe' });
    return true;
  } catch {
    return false;
  }
}

// Remplit le système de fichiers jusqu'au refus ; rend le fichier de remplissage.
function remplir(dossier) {
  const bourre = path.join(dossier, 'bourre.bin');
  const fd = fs.openSync(bourre, 'w');
  try {
    const bloc = Buffer.alloc(16384, 1);
    for (;;) fs.writeSync(fd, bloc);
  } catch (e) {
    assert.equal(e.code, 'ENOSPC');
  } finally {
    fs.closeSync(fd);
  }
  return bourre;
}

const alerte = (o) => o.executer(`const b = document.getElementById('ordalis-alerte-disque');
  return b ? [b.textContent, b.getAttribute('role'), getComputedStyle(b).position] : null;`);

test('disque plein puis en lecture seule : la page avertit, la valeur reste, le programme réessaie', async () => {
  const racine = fs.mkdtempSync('/tmp/ordalis-disque-');
  const magasin = path.join(racine, 'data', 'com.ordalis.ordalis', 'Magasin');
  fs.mkdirSync(magasin, { recursive: true, mode: 0o700 });
  const tmpfs = monterTmpfs(magasin, '256k');
  let o;
  try {
    o = await demarrer({ dossier: racine });
    await o.executer(`localStorage.setItem('avant', 'sur le disque');`);
    await o.attendre(() => fs.existsSync(path.join(magasin, 'avant.v')), 5000);
    assert.equal(await alerte(o), null);

    let bourre = null;
    if (tmpfs) bourre = remplir(magasin);
    else fs.chmodSync(magasin, 0o500);
    await o.executer(`localStorage.setItem('apres', 'x'.repeat(20000));`);
    const vu = await o.attendre(() => alerte(o), 8000);
    assert.ok(vu[0].startsWith(DEBUT_ALERTE), vu[0]);
    assert.equal(vu[1], 'alert');
    assert.equal(vu[2], 'fixed');
    // La valeur est gardée en mémoire : la page la relit, une autre page aussi, et l'avertissement suit.
    assert.equal(await o.executer(`return localStorage.getItem('apres').length`), 20000);
    assert.ok(!fs.existsSync(path.join(magasin, 'apres.v')));
    assert.deepEqual(fs.readdirSync(magasin).filter((n) => n.endsWith('.tmp')), []);
    await o.naviguer('ordalis://localhost/confidentialite.html');
    assert.ok((await o.attendre(() => alerte(o), 5000))[0].startsWith(DEBUT_ALERTE));
    assert.equal(await o.executer(`return localStorage.getItem('apres').length`), 20000);
    assert.match(o.journal(), /\[Ordalis\] magasin : enregistrement impossible/);

    // De la place revient : le nouvel essai écrit seul, sans autre modification, et l'avertissement part.
    if (bourre) fs.unlinkSync(bourre);
    else fs.chmodSync(magasin, 0o700);
    await o.attendre(() => fs.existsSync(path.join(magasin, 'apres.v')), 12000);
    assert.equal(fs.readFileSync(path.join(magasin, 'apres.v'), 'utf8').length, 20000);
    await o.attendre(async () => (await alerte(o)) === null, 5000);

    // En lecture seule jusqu'à la fermeture : la sortie dit que des données n'ont pas été enregistrées.
    if (tmpfs) execFileSync('mount', ['-o', 'remount,ro', magasin]);
    else fs.chmodSync(magasin, 0o500);
    await o.executer(`localStorage.setItem('perdue', 'y');`);
    await o.attendre(() => alerte(o), 8000);
    await o.arreter();
    assert.match(o.journal(), /Des données n’ont pas pu être enregistrées : le dossier est en lecture seule/);
  } catch (e) {
    e.message += '\n--- journal ---\n' + (o ? o.journal() : '');
    throw e;
  } finally {
    if (o) await o.arreter();
    if (tmpfs) try { execFileSync('umount', [magasin]); } catch { /* déjà démonté */ }
    fs.chmodSync(magasin, 0o700);
    effacer(racine);
  }
});

// 2 Mio pour le dossier Magasin, vingt écritures de 150 Kio espacées (plusieurs sauvegardes) : le
// disque refuse vers la 13e. Après un redémarrage, le magasin tient les écritures dans leur ordre
// jusqu'à un point et rien d'après ; l'avertissement a paru avant la fin des écritures.
test('disque plein au milieu d’une suite d’écritures : après un redémarrage, un début de la suite et rien d’autre', async () => {
  const racine = fs.mkdtempSync('/tmp/ordalis-ordre-');
  const magasin = path.join(racine, 'data', 'com.ordalis.ordalis', 'Magasin');
  fs.mkdirSync(magasin, { recursive: true, mode: 0o700 });
  assert.ok(monterTmpfs(magasin, '2m'), 'monter un tmpfs demande les droits de root');
  const cle = (i) => `ecriture-${String(i).padStart(2, '0')}`;
  let o;
  try {
    o = await demarrer({ dossier: racine });
    let alerteA = null;
    for (let i = 1; i <= 20; i++) {
      await o.executer(`localStorage.setItem(arguments[0], String(arguments[1]).repeat(150 * 1024));`, cle(i), i % 10);
      if (alerteA === null && await alerte(o)) alerteA = i;
      await pause(250);
    }
    if (alerteA === null) alerteA = await o.attendre(() => alerte(o), 8000) && 21;
    assert.ok(alerteA <= 20, 'l’avertissement doit paraître pendant les écritures');
    o = await o.redemarrer();
    const presentes = await o.executer(`return Object.keys(localStorage).filter((k) => k.startsWith('ecriture-')).sort()
      .map((k) => [k, localStorage.getItem(k).length, localStorage.getItem(k)[0]]);`);
    const n = presentes.length;
    assert.ok(n >= 1 && n < 20, `écritures sur le disque : ${n}`);
    assert.deepEqual(presentes, Array.from({ length: n }, (_, j) => [cle(j + 1), 150 * 1024, String((j + 1) % 10)]));
    assert.deepEqual(fs.readdirSync(magasin).filter((f) => f.endsWith('.tmp')), []);
  } catch (e) {
    e.message += '\n--- journal ---\n' + (o ? o.journal() : '');
    throw e;
  } finally {
    if (o) await o.arreter();
    try { execFileSync('umount', [magasin]); } catch { /* déjà démonté */ }
    effacer(racine);
  }
});

// Tous les fichiers et dossiers sous `dossier` dont le groupe ou les autres ont un droit.
function ouverts(dossier) {
  const trouves = [];
  for (const nom of fs.readdirSync(dossier, { recursive: true })) {
    const chemin = path.join(dossier, nom);
    // Un temporaire d'une écriture en cours peut être renommé entre la liste et la lecture.
    const st = fs.lstatSync(chemin, { throwIfNoEntry: false });
    if (st && !st.isSymbolicLink() && (st.mode & 0o077) !== 0) trouves.push(`${nom} ${(st.mode & 0o777).toString(8)}`);
  }
  return trouves;
}

test('dossier de l’application, données du moteur web, fenetre.json et cache : privés, même déjà là', async () => {
  const racine = fs.mkdtempSync('/tmp/ordalis-droits-');
  const app = path.join(racine, 'data', 'com.ordalis.ordalis');
  const cache = path.join(racine, 'cache', 'com.ordalis.ordalis');
  // Ce qu'une version d'avant a laissé, lisible par tous.
  fs.mkdirSync(path.join(app, 'web', 'IndexedDB'), { recursive: true });
  fs.mkdirSync(path.join(cache, 'web'), { recursive: true });
  for (const d of [app, path.join(app, 'web'), path.join(app, 'web', 'IndexedDB'), cache, path.join(cache, 'web')]) {
    fs.chmodSync(d, 0o755);
  }
  fs.writeFileSync(path.join(app, 'fenetre.json'), '{"x":100,"y":50,"largeur":900,"hauteur":600,"agrandie":false}');
  fs.chmodSync(path.join(app, 'fenetre.json'), 0o644);
  fs.writeFileSync(path.join(app, 'web', 'IndexedDB', 'vieux'), 'pièce');
  fs.chmodSync(path.join(app, 'web', 'IndexedDB', 'vieux'), 0o644);
  let o;
  try {
    o = await demarrer({ dossier: racine });
    for (const d of [app, path.join(app, 'web'), path.join(app, 'web', 'IndexedDB'), cache, path.join(cache, 'web')]) {
      assert.equal(mode(d), '700', d);
    }
    assert.equal(mode(path.join(app, 'fenetre.json')), '600');
    assert.equal(mode(path.join(app, 'web', 'IndexedDB', 'vieux')), '600');
    // Le moteur écrit ses bases ; tout est sous des dossiers 0700, et resserré au démarrage suivant.
    await o.executer(`localStorage.setItem('droits', '1');`);
    o = await o.redemarrer();
    assert.deepEqual(ouverts(app), []);
    assert.deepEqual(ouverts(cache), []);
    assert.equal(mode(path.join(app, 'fenetre.json')), '600');
  } finally {
    if (o) await o.arreter();
    effacer(racine);
  }
});

test('une première installation crée ses dossiers 0700', async () => {
  const racine = fs.mkdtempSync('/tmp/ordalis-droits-neuf-');
  let o;
  try {
    o = await demarrer({ dossier: racine });
    const app = path.join(racine, 'data', 'com.ordalis.ordalis');
    const cache = path.join(racine, 'cache', 'com.ordalis.ordalis');
    for (const d of [app, path.join(app, 'web'), cache, path.join(cache, 'web')]) assert.equal(mode(d), '700', d);
    await o.arreter();
    assert.equal(mode(path.join(app, 'fenetre.json')), '600');
  } finally {
    if (o) await o.arreter();
    effacer(racine);
  }
});
