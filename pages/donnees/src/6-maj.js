// Les textes des dialogues de la recherche de mise à jour.
function texteNouvelle(r) {
  let t = `Ordalis ${r.derniere} est disponible (vous avez la ${r.courante}).`;
  if (Array.isArray(r.nouveautes) && r.nouveautes.length) t += '\n\nNouveautés :\n• ' + r.nouveautes.join('\n• ');
  return t + '\n\nOuvrir la page de téléchargement ?';
}
const TEXTE_ECHEC_MAJ = 'La recherche de mise à jour a échoué.\n\nVérifiez votre connexion à Internet, puis réessayez.';

global.ordalisMaj = async function ordalisMaj(manuel) {
  if (!(await appeler('maj_active', {}))) return null;
  let r;
  try {
    r = await appeler('maj_verifier', {});
  } catch (e) {
    if (manuel) alert(TEXTE_ECHEC_MAJ);
    throw e;
  }
  ecrireCle('ordalis_maj_verifiee', jour(new Date()));
  if (manuel) {
    if (r.nouvelle) {
      if (confirm(texteNouvelle(r))) appeler('ouvrir_lien', { url: r.lien }).catch(() => {});
    } else {
      alert(`Ordalis est à jour.\n\nVous avez la version ${r.courante}, la plus récente.`);
    }
  }
  return r;
};

