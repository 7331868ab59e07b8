// balisage.js — le seul passage des données vers du balisage, chargé le premier par chaque page.
// html`…` échappe chaque valeur interpolée (& < > " '), sauf un fragment déjà produit par html`…` ;
// une liste est mise bout à bout, une valeur absente (undefined, null) ne donne rien.
// Le résultat se pose tel quel : el.innerHTML = html`<li>${nom}</li>`.
// Publie : html et sansAccents (déclarations de premier niveau, partagées par les scripts de la page).
const html = (function () {
  'use strict';

  // Un fragment sûr ne naît que de l'étiquette : aucune donnée lue (JSON, stockage) n'en est un.
  class Fragment {
    constructor(texte) { this.texte = texte; Object.freeze(this); }
    toString() { return this.texte; }
  }

  const ENTITES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

  function morceau(v) {
    if (v instanceof Fragment) return v.texte;
    if (Array.isArray(v)) return v.map(morceau).join('');
    if (v === undefined || v === null) return '';
    return String(v).replace(/[&<>"']/g, (c) => ENTITES[c]);
  }

  // Appelée autrement qu'en gabarit étiqueté, elle refuse : un texte ne devient pas sûr par un appel.
  function html(morceaux, ...valeurs) {
    if (!Array.isArray(morceaux) || !Array.isArray(morceaux.raw) || !Object.isFrozen(morceaux)) {
      throw new TypeError('html s’emploie seulement en gabarit étiqueté : html`…`');
    }
    let texte = morceaux[0];
    for (let i = 0; i < valeurs.length; i++) texte += morceau(valeurs[i]) + morceaux[i + 1];
    return new Fragment(texte);
  }

  return html;
})();

// Le texte sans ses accents (« é » → « e », « ç » → « c »), pour comparer et chercher : la seule pliure
// des accents de la suite ; chaque page y ajoute ce que sa comparaison demande (minuscules, apostrophes).
// La longueur d'un texte précomposé est gardée.
const sansAccents = (t) => String(t === undefined || t === null ? '' : t).normalize('NFD').replace(/[\u0300-\u036f]/g, '');
