// telechargement.js — la seule façon dont les pages proposent un fichier : un lien `download` sur une
// adresse d'objet, cliqué. Dans l'application de bureau, la coquille en fait une boîte
// d'enregistrement et laisse dans window.ordalisSortie la promesse de l'issue (true : écrit ; false :
// annulé ou échoué) ; dans un navigateur, le fichier part dans les téléchargements, sans issue à
// attendre. Un message « enregistré » n'est donné que si la promesse rendue donne true.
// Publie : telechargerFichier (déclaration de premier niveau, partagée par les scripts de la page).

// `contenu` : un texte ou un Blob. Rend une promesse de true/false qui ne rejette jamais.
const telechargerFichier = (function () {
  'use strict';
  return function telechargerFichier(nom, contenu, type) {
    const blob = contenu instanceof Blob ? contenu : new Blob([contenu], { type: type || 'application/octet-stream' });
    const url = URL.createObjectURL(blob);
    const a = document.createElement('a');
    a.href = url;
    a.download = nom;
    a.style.display = 'none';
    document.body.appendChild(a);
    a.click();
    a.remove();
    // La coquille lit l'adresse après le clic : elle doit vivre encore un moment.
    setTimeout(() => URL.revokeObjectURL(url), 4000);
    // Lu aussitôt après le clic : la coquille remplace la promesse pendant le clic même.
    const sortie = window.ordalisSortie;
    if (sortie === undefined) return Promise.resolve(true);
    return Promise.resolve(sortie).then((ok) => ok === true, () => false);
  };
})();
