// Le fil des copies. Ce même script, chargé comme Worker par les copies de l'application (voir
// fabricant, 5-copies), y assemble le corps d'une copie hors du fil de la page : l'UTF-8 du JSON
// que la page lui passe par tranches, la dérivation de la clé, AES-GCM (que le moteur recopie d'un
// bloc à l'entrée comme à la sortie) et le Base64. La page ne tient ni tampon de 50 Mo ni chiffré,
// dont le moteur lui ferait payer des blocs de plus de 100 ms. Dans un Worker, le script s'arrête à
// la fin de ce fragment.
// Les demandes de la page, traitées dans l'ordre : { ordre: 'ouvrir', mdp } (réponse { pret }),
// { ordre: 'reserver', taille }, { ordre: 'ajouter', octets } (une tranche d'UTF-8, transférée),
// { ordre: 'fermer' } (réponse { total }), puis { ordre: 'suivant' }
// jusqu'au bout (réponse { morceau }, transféré, ou {} après le dernier). Une panne répond
// { erreur } à la première demande qui attend une réponse, et à toutes les suivantes.

// Une copie part au shell en morceaux (voir copie_ecrire) : aucune tâche de la page ne recopie des
// dizaines de Mo d'un coup, et chaque morceau se prépare pendant que le shell écrit le précédent.
const TAILLE_MORCEAU = 4 << 20;

// Des octets en morceaux : des vues, sans recopie.
function enMorceaux(o) {
  async function* morceaux() {
    for (let i = 0; i < o.length; i += TAILLE_MORCEAU) yield o.subarray(i, i + TAILLE_MORCEAU);
  }
  return { total: o.length, morceaux: morceaux() };
}
// Le corps d'une copie d'octets UTF-8 : l'enveloppe quand un chiffrement est préparé, les octets sinon.
function corpsDeCopie(clair, prepare) {
  return prepare ? enveloppeEnMorceaux(clair, prepare, TAILLE_MORCEAU) : enMorceaux(clair);
}

// L'adresse de ce script, que les copies donnent au Worker : lue pendant qu'il s'exécute.
const SCRIPT_DONNEES = global.document && global.document.currentScript ? global.document.currentScript.src : null;

if (typeof global.WorkerGlobalScope === 'function' && global instanceof global.WorkerGlobalScope) {
  const AVEC_REPONSE = new Set(['ouvrir', 'fermer', 'suivant']);
  let ecrivain = null, prepare = null, corps = null, panne = null, file = Promise.resolve();
  const traiter = {
    ouvrir(d) {
      ecrivain = ecrivainUtf8();
      prepare = d.mdp ? preparerChiffrement(d.mdp) : null;
      return { pret: true };
    },
    reserver(d) { ecrivain.reserver(d.taille); },
    ajouter(d) { ecrivain.ajouter(d.octets); },
    async fermer() {
      corps = await corpsDeCopie(ecrivain.octets(), prepare);
      ecrivain = null;
      return { total: corps.total };
    },
    async suivant() {
      const { done, value } = await corps.morceaux.next();
      if (done) return {};
      // Transféré, donc seul dans son tampon : une vue sur le clair en est tirée.
      return { morceau: value.byteOffset || value.byteLength !== value.buffer.byteLength ? value.slice() : value };
    },
  };
  global.onmessage = ({ data }) => {
    file = file.then(async () => {
      let reponse;
      try {
        if (!panne) reponse = await traiter[data.ordre](data);
      } catch (e) {
        panne = e || new Error('panne');
      }
      if (!AVEC_REPONSE.has(data.ordre)) return;
      if (panne) global.postMessage({ erreur: String(panne.message || panne) });
      else global.postMessage(reponse, reponse.morceau ? [reponse.morceau.buffer] : []);
    });
  };
  return;
}
