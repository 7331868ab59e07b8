// The check that refuses a series of tour pictures: nearly blank pages and duplicates are named.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { estVide, verifierSerie } = require('../../tools/captures/controle.js');

const image = (ecart, dominante, valeurs, largeur = 1440, hauteur = 900) =>
  ({ largeur, hauteur, ecart, dominante, empreinte: Array.from({ length: 256 }, (_, i) => valeurs(i)) });

test('une page unie ou presque est vide ; une page qui montre quelque chose ne l’est pas', () => {
  assert.equal(estVide(image(3, 0.99, () => 20)), true);
  assert.equal(estVide(image(40, 0.99, (i) => i % 255)), true);
  assert.equal(estVide(image(7.9, 0.5, (i) => i % 255)), true);
  assert.equal(estVide(image(35, 0.6, (i) => i % 255)), false);
  assert.equal(estVide(image(20, 0.975, (i) => i % 255)), false);
});

test('la série nomme chaque image vide et chaque paire trop semblable ; une bonne série passe', () => {
  const bonne = { a: image(30, 0.5, (i) => i % 200), b: image(30, 0.5, (i) => (i * 7) % 200), c: image(30, 0.5, (i) => i % 200, 1136, 556) };
  verifierSerie(bonne);
  const mauvaise = { ...bonne, vide: image(2, 0.99, () => 15), copie: image(31, 0.5, (i) => (i % 200) + (i % 2)) };
  assert.throws(() => verifierSerie(mauvaise), (e) => {
    assert.match(e.message, /^captures refusées :/);
    assert.match(e.message, /vide : image presque vide/);
    assert.match(e.message, /a et copie : la même image/);
    assert.doesNotMatch(e.message, /\bc\b.*la même/);
    return true;
  });
});
