// Chargement des scripts de Zezevovovo pour les essais du tableau de bord.
'use strict';
const { chargerDiligences, egal } = require('./diligences-charger');

function pageTableau(options) {
  return chargerDiligences(options);
}

module.exports = { pageTableau, egal };
