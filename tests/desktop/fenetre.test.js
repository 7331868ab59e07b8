// La fenêtre s'ouvre sur la page d'accueil embarquée, dans un contexte sécurisé.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('child_process');
const { demarrer } = require('./pilote.js');

test('la fenêtre « Ordalis » s’ouvre sur ordalis://localhost/Hub.html, 1280 × 860 au centre', async () => {
  const o = await demarrer();
  try {
    assert.equal(await o.adresse(), 'ordalis://localhost/Hub.html');
    assert.equal(await o.titre(), 'Ordalis');
    // Le titre de la fenêtre GTK elle-même, et sa géométrie sur l'écran 1920 × 1080 de Xvfb.
    const ids = execFileSync('xdotool', ['search', '--pid', String(o.pid), '--name', '^Ordalis$']).toString().trim().split('\n');
    const geometries = ids.map(id => execFileSync('xdotool', ['getwindowgeometry', id]).toString());
    assert.ok(geometries.some(g => /Geometry: 1280x860/.test(g) && /Position: 320,110/.test(g)), geometries.join('\n'));
  } finally {
    await o.arreter();
  }
});
