// Chargement des scripts de Zezevovovo pour les essais du tableau de bord.
'use strict';
const assert = require('node:assert/strict');
const { chargerDiligences } = require('./diligences-charger');

function pageTableau(options) {
  return chargerDiligences(options);
}

// Les valeurs viennent d'un autre contexte vm : comparées par leur contenu.
const egal = (a, b, m) => assert.deepEqual(JSON.parse(JSON.stringify(a)), b, m);

module.exports = { pageTableau, egal };
