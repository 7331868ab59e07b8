// Fenêtre agrandie : il faut un gestionnaire de fenêtres (openbox) pour qu'elle le soit vraiment.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { spawn, execFileSync } = require('child_process');
const { demarrer, nouveauDossier, attendreQue } = require('./pilote.js');

test('agrandie à la fermeture : la géométrie normale d’avant est gardée, agrandie vraie', async () => {
  const wm = spawn('openbox', ['--sm-disable'], { stdio: 'ignore' });
  let o;
  try {
    // Le gestionnaire est en place quand la racine nomme sa fenêtre témoin, et que celle-ci existe.
    await attendreQue(() => {
      const id = (execFileSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK']).toString().match(/window id # (0x[0-9a-f]+)/) || [])[1];
      return id && /Openbox/.test(execFileSync('xprop', ['-id', id, '_NET_WM_NAME']).toString());
    }, 'openbox');
    const dossier = nouveauDossier();
    const app = path.join(dossier, 'data', 'com.ordalis.ordalis');
    fs.mkdirSync(app, { recursive: true });
    fs.writeFileSync(path.join(app, 'fenetre.json'), '{"x":100,"y":50,"largeur":900,"hauteur":600,"agrandie":true}');
    o = await demarrer({ dossier });
    // Restaurée puis agrandie : elle couvre l'écran.
    const largeur = await o.attendre(() => {
      const id = execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(o.pid), '--name', '^Ordalis$'])
        .toString().trim().split('\n')[0];
      const l = Number(execFileSync('xdotool', ['getwindowgeometry', id]).toString().match(/Geometry: (\d+)x/)[1]);
      return l >= 1900 ? l : 0;
    }, 10000);
    assert.ok(largeur >= 1900);
    o.signal('SIGTERM');
    await o.finProgramme();
    assert.equal(fs.readFileSync(path.join(app, 'fenetre.json'), 'utf8'),
      '{"x":100.0,"y":50.0,"largeur":900.0,"hauteur":600.0,"agrandie":true}');
  } finally {
    if (o) await o.arreter();
    wm.kill('SIGTERM');
    await new Promise(r => (wm.exitCode !== null ? r() : wm.once('exit', r)));
  }
});
