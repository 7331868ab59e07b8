// Préférences et attestations de vérification de Dodevozez : validation champ par champ, priorité de
// la nuit de la suite, trois états de l'attestation. À lancer avec TZ=Europe/Paris.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { charger } = require('./charger.js');

const FICHIERS = ['pages/quantieme-referentiel.js', 'pages/quantieme/calendrier.js', 'pages/quantieme/outils.js',
  'pages/quantieme/app.js', 'pages/quantieme/preferences.js'];
const PALETTES = { vives: {}, agrumes: {}, ocean: {}, bauhaus: {} };
const page = (stockage, sombreSysteme = false) => charger(FICHIERS, {
  stockage, globals: { Quantieme: { PALETTES }, matchMedia: () => ({ matches: sombreSysteme }) },
});

test('préférences : chaque champ n’est repris que s’il est valide', () => {
  const C = page({});
  const p = (o) => JSON.parse(JSON.stringify(C.Quantieme.prefsValides(typeof o === 'string' ? o : JSON.stringify(o), PALETTES)));
  const defaut = p('{pas du json');
  assert.deepEqual(defaut, { palette: 'vives', largeur: 'proportionnelle', sombre: false, densite: 88, echelle: 100,
    afficher: { ref: true, note: true, jour: true, piece: true }, memoAgenda: false });
  const cas = [
    [{ echelle: 130, densite: 90, palette: 'ocean' }, { echelle: 100, densite: 88, palette: 'ocean' }],
    [{ echelle: 85, densite: 116, palette: 'pastel' }, { echelle: 85, densite: 116, palette: 'vives' }],
    [{ echelle: 125, densite: '64' }, { echelle: 125, densite: 88 }],
    [{ sombre: 'true', memoAgenda: 1 }, { sombre: false, memoAgenda: false }],
    [{ sombre: true, memoAgenda: true, largeur: 'egale' }, { sombre: true, memoAgenda: true, largeur: 'egale' }],
    [{ largeur: 'large', afficher: { ref: false, note: 'non' } }, { largeur: 'proportionnelle', afficher: { ref: false, note: true, jour: true, piece: true } }],
    [{ palette: 'constructor' }, { palette: 'vives' }],
  ];
  for (const [entree, attendu] of cas) {
    const r = p(entree);
    for (const [k, v] of Object.entries(attendu)) assert.deepEqual(r[k], v, JSON.stringify(entree) + ' → ' + k);
  }
  assert.deepEqual(p('[1,2]'), defaut);
});

test('nuit : celle de la suite l’emporte, sinon le système à la première visite', () => {
  const cas = [  // stockage, système sombre, nuit attendue
    [{ droit_sombre: '0', quantieme_prefs: '{"sombre":true}' }, true, false],
    [{ droit_sombre: '1', quantieme_prefs: '{"sombre":false}' }, false, true],
    [{}, true, true],
    [{ quantieme_prefs: '{"sombre":false}' }, true, false],
    [{ quantieme_prefs: '{}' }, true, false],
  ];
  for (const [stockage, systeme, attendu] of cas) {
    const C = page(stockage, systeme);
    assert.equal(C.Quantieme.chargerPrefs().sombre, attendu, JSON.stringify(stockage));
  }
  const C = page({ quantieme_prefs: '{"memoAgenda":true,"echelle":110,"afficher":{"ref":false}}' });
  C.Quantieme.chargerPrefs();
  assert.equal(C.Quantieme.app.memoAgenda, true);
  C.Quantieme.enregistrerPrefs();
  assert.deepEqual(JSON.parse(C.localStorage.getItem('quantieme_prefs')), {
    palette: 'vives', largeur: 'proportionnelle', sombre: false, densite: 88, echelle: 110,
    afficher: { ref: false, note: true, jour: true, piece: true }, memoAgenda: true,
  });
  assert.equal(C.localStorage.getItem('droit_sombre'), '0');
});

test('attestations : aucune, périmée, valide ; illisibles = aucune', () => {
  const C = page({ quantieme_verifications: JSON.stringify({ ipayer: { le: '2025-01-10', par: 'JD', arrete: '2025-01-01' } }) });
  assert.equal(C.Quantieme.etatVerification(C.Quantieme.verificationDe('ipayer')), 'perimee');
  assert.equal(C.Quantieme.etatVerification(C.Quantieme.verificationDe('refere-lib')), 'aucune');
  assert.equal(C.Quantieme.etatVerification(C.Quantieme.verificationDe('constructor')), 'aucune');
  C.Quantieme.attester('refere-lib', '  ', new Date(2026, 5, 19, 10));
  assert.deepEqual({ ...C.Quantieme.verificationDe('refere-lib') }, { le: '2026-06-19', par: '', arrete: '2026-10-25' });
  assert.equal(C.Quantieme.etatVerification(C.Quantieme.verificationDe('refere-lib')), 'valide');
  C.Quantieme.retirerAttestation('ipayer');
  assert.deepEqual(JSON.parse(C.localStorage.getItem('quantieme_verifications')),
    { 'refere-lib': { le: '2026-06-19', par: '', arrete: '2026-10-25' } });
  const illisible = page({ quantieme_verifications: '{oups' });
  assert.equal(illisible.Quantieme.verificationDe('ipayer'), null);
});
