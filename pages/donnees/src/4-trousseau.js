// Le trousseau du système (application seulement) : le mot de passe des copies et les clés d'IA,
// publiées comme window.ordalisCles. Le pont est appelé sous le nom appeler ici et dans la suite.
const appeler = invoke;
const TEXTE_TROUSSEAU = 'Le trousseau du système n’a pas retenu le mot de passe.';

// Le mot de passe des copies : le texte, null s'il n'y en a pas ; rejette si le trousseau échoue.
function motDePasseStrict() {
  return appeler('secret_lire', { compte: 'mdp-copies' });
}
function motDePasse() {
  return motDePasseStrict().catch(() => null);
}
// Le mot de passe pour une copie. Un trousseau en panne n'est pas « pas de mot de passe » : rien ne
// part alors en clair, la promesse rejette.
async function motDePassePourCopie() {
  try {
    return await motDePasseStrict();
  } catch (e) {
    throw new Error('Le trousseau du système est inaccessible : ' + ((e && e.message) || e));
  }
}

global.ordalisCles = {
  lire: () => appeler('secret_lire', { compte: 'cles-ia' }).then(t => (t == null || t === '' ? {} : JSON.parse(t))),
  ecrire: objet => appeler('secret_ecrire', { compte: 'cles-ia', valeur: JSON.stringify(objet == null ? {} : objet) }),
};

