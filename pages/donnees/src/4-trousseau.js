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
// Le repère, dans le magasin, qu'un mot de passe des copies est choisi : il n'a rien de secret, et
// dit seulement, quand le trousseau ne répond pas, si une copie en clair trahirait ce choix.
const REPERE_MDP = 'ordalis_copies_protegees';
const TEXTE_TROUSSEAU_INACCESSIBLE = 'Copie de sécurité non faite : le trousseau du système est inaccessible, et vos ' +
  'copies sont protégées par un mot de passe. Aucune copie en clair n’a été écrite. Vérifiez que le trousseau ' +
  'de votre session est ouvert, puis relancez Ordalis.';

// Dit une fois par lancement, en haut de la page, qu'aucune copie n'a été faite ; l'utilisateur le ferme.
function signalerTrousseau() {
  try {
    if (sessionStorage.getItem('ordalis_trousseau_signale')) return;
    sessionStorage.setItem('ordalis_trousseau_signale', '1');
  } catch (e) { /* dit quand même */ }
  const doc = global.document;
  if (!doc || !doc.body || doc.getElementById('ordalis-alerte-trousseau')) return;
  const avis = doc.createElement('div');
  avis.id = 'ordalis-alerte-trousseau';
  avis.setAttribute('role', 'alert');
  const texte = doc.createElement('span');
  texte.textContent = TEXTE_TROUSSEAU_INACCESSIBLE;
  const fermer = doc.createElement('button');
  fermer.type = 'button';
  fermer.textContent = 'Fermer';
  fermer.addEventListener('click', () => avis.remove());
  Object.assign(avis.style, {
    position: 'fixed', left: '0', right: '0', bottom: '0', zIndex: '2147483646', padding: '10px 16px',
    display: 'flex', gap: '12px', alignItems: 'center', justifyContent: 'center', flexWrap: 'wrap',
    background: '#7a4a00', color: '#ffffff', font: '600 14px/1.4 system-ui, sans-serif', textAlign: 'center',
    boxShadow: '0 -2px 8px rgba(0, 0, 0, .35)',
  });
  Object.assign(fermer.style, {
    font: 'inherit', padding: '4px 12px', borderRadius: '6px', border: '1px solid #ffffff',
    background: 'transparent', color: '#ffffff', cursor: 'pointer',
  });
  avis.append(texte, fermer);
  doc.body.appendChild(avis);
}

// Le mot de passe pour une copie : null quand aucun n'est choisi. Un trousseau en panne compte comme
// « pas de mot de passe » tant que l'utilisateur n'en a jamais choisi ; s'il en a choisi un, rien ne
// part en clair : la promesse rejette et la page le dit.
async function motDePassePourCopie() {
  try {
    return await motDePasseStrict();
  } catch (e) {
    let choisi = true;
    try { choisi = ls.getItem(REPERE_MDP) !== null; } catch (e2) { /* dans le doute, rien en clair */ }
    if (!choisi) return null;
    signalerTrousseau();
    throw new Error('Le trousseau du système est inaccessible : ' + ((e && e.message) || e));
  }
}

global.ordalisCles = {
  lire: () => appeler('secret_lire', { compte: 'cles-ia' }).then(t => (t == null || t === '' ? {} : JSON.parse(t))),
  ecrire: objet => appeler('secret_ecrire', { compte: 'cles-ia', valeur: JSON.stringify(objet == null ? {} : objet) }),
};

