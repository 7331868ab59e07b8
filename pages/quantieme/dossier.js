// pages/quantieme/dossier.js — le dossier ouvert et ses copies : un état devient le dossier ouvert,
// la marque « enregistré » et l'avertissement de sortie, le fichier du dossier (enregistrer, ouvrir,
// déposer), l'historique d'annulation, la copie de secours, « Nouveau dossier ».
// Publie (dans window.Quantieme) : CLE_SECOURS, empreinteDossier, aDesModifications, marquerEnregistre,
// majMarque, confirmerAbandon, appliquerEtat, enregistrerDossier, ouvrirFichiers, memoriser,
// viderHistorique, restaurer, deposerSecours, proposerSecours, nouveauDossier, installerDossier.
// Attend : app.js, outils.js, calendrier.js, moteur.js, etat.js, ecran-depart.js, ecran-resultat.js ;
// à l'appel : montrerEcran, deposerDossier (agenda-vue.js) ; crochets facultatifs : majBarreActions,
// majBandeauRappels, synchroniserPortefeuille.
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  const CLE_SECOURS = 'quantieme_secours';
  const QUESTION = 'Ce dossier comporte des modifications non enregistrées.';

  function empreinteDossier() {
    const e = Q.etatDossier();
    return e ? JSON.stringify(e) : '';
  }

  function aDesModifications() {
    return !!Q.app.procedure && empreinteDossier() !== Q.app.repere;
  }

  // `empreinte` : le texte réellement écrit (fichier, lien, boîte) ; par défaut l'état courant.
  function marquerEnregistre(empreinte) {
    Q.app.repere = typeof empreinte === 'string' && empreinte ? empreinte : empreinteDossier();
    Q.crochet('majBarreActions');
    majMarque();
    // Un changement fait pendant l'enregistrement n'est pas dans le fichier : sa copie de secours reste.
    if (Q.app.repere === empreinteDossier()) Q.ecrireStockage(CLE_SECOURS, '');
  }

  function majMarque() {
    const modifie = aDesModifications();
    const m = Q.$('marque-modif');
    if (m) m.textContent = modifie && Q.app.repere ? '⬤ modifications non enregistrées' : '';
    if (modifie) deposerSecours();
  }

  // Vrai quand le dossier ouvert peut être remplacé : pas de modification perdue, ou l'utilisateur
  // accepte de les abandonner. Un dossier de l'agenda suit déjà ses changements.
  function confirmerAbandon(suite) {
    if (!aDesModifications()) return true;
    if (Q.app.indexCourant >= 0 && typeof Q.synchroniserPortefeuille === 'function') return true;
    return global.confirm(QUESTION + '\n\n' + suite + ' Continuer ?');
  }

  function appliquerEtat(etat, position) {
    const motif = Q.motifRefus(etat);
    if (motif) { Q.bulle(motif); return false; }
    const h = Q.hydrater(etat);
    Q.$('jur').value = h.procedure.juridiction;
    Q.remplirProcedures(h.procedure.juridiction);
    Q.$('proc').value = h.procedure.id;
    Q.majSelecteurs();
    Object.assign(Q.app, {
      procedure: h.procedure, depart: h.depart, dossier: h.dossier, distance: h.distance, alsace: h.alsace,
      carnet: h.carnet, piecesCochees: h.pieces, reponses: h.reponses,
    });
    Q.app.vue.etapeOuverte = null;
    Q.app.indexCourant = typeof position === 'number' ? position : -1;
    if (!Q.historique.gele) viderHistorique();
    Q.mettreDate(h.depart);
    Q.$('heure').value = Q.deuxChiffres(h.depart.getHours()) + ':' + Q.deuxChiffres(h.depart.getMinutes());
    Q.$('heure').hidden = !h.procedure.avecHeure;
    Q.montrerEcran('frise');
    Q.rafraichir();
    Q.majFormulaire();
    Q.majBoutonsDossier(true);
    Q.app.repere = empreinteDossier();
    Q.crochet('majBarreActions');
    majMarque();
    return true;
  }

  // --- Fichier ----------------------------------------------------------------------------------

  function enregistrerDossier() {
    const etat = Q.etatDossier();
    if (!etat) { Q.bulle("Choisissez d'abord une procédure."); return Promise.resolve(false); }
    const ecrit = JSON.stringify(etat);  // l'empreinte de ce qui part dans le fichier
    return telechargerFichier(Q.nomFichierDossier(Q.app.dossier, etat.procedure), Q.texteFichierDossier(etat), 'application/json')
      .then((ok) => {
        if (!ok) return false;
        marquerEnregistre(ecrit);
        Q.bulle("Dossier enregistré — rangez le fichier avec l'affaire.");
        return true;
      });
  }

  function lireTexte(fichier) {
    if (typeof fichier.text === 'function') return fichier.text();
    return new Promise((ok, ko) => {
      const r = new FileReader();
      r.onload = () => ok(String(r.result));
      r.onerror = () => ko(r.error);
      r.readAsText(fichier);
    });
  }

  function ouvrirFichiers(fichiers) {
    const liste = [...(fichiers || [])];
    if (!liste.length) return Promise.resolve(0);
    let acceptes = 0, dernier = -1, dernierEtat = null;
    // Un fichier illisible compte comme lu : l'ouverture se termine toujours.
    return Promise.all(liste.map((f) => lireTexte(f).then((t) => {
      for (const etat of Q.etatsDuTexte(t) || []) {
        const i = Q.deposerDossier(etat);
        if (i >= 0) { acceptes++; dernier = i; dernierEtat = etat; }
      }
    }, () => {}))).then(() => {
      if (!acceptes) { Q.bulle('Aucun dossier lisible dans ce fichier.'); return 0; }
      Q.crochet('majBandeauRappels');
      Q.$('bt-agenda').hidden = false;
      if (acceptes === 1 && Q.app.portefeuille.length === 1) {
        if (!confirmerAbandon('Ouvrir ce dossier les abandonnera.')) {
          Q.bulle('Dossier ajouté à « Mes affaires » ; le dossier en cours reste ouvert.');
        } else if (appliquerEtat(dernierEtat, dernier)) {
          Q.bulle('Dossier rouvert.');
        }
      } else {
        Q.montrerEcran('agenda');
        Q.bulle(acceptes + (acceptes > 1 ? ' dossiers ouverts' : ' dossier ouvert') + ' — ' + Q.app.portefeuille.length +
          ' en tout dans l\'agenda.');
      }
      return acceptes;
    });
  }

  // --- Annuler, rétablir ---------------------------------------------------------------------------

  function memoriser(libelle) {
    const h = Q.historique;
    if (h.gele || !Q.app.procedure) return;
    h.pile.splice(h.position + 1);
    const e = empreinteDossier();
    if (h.position >= 0 && h.pile[h.position] && h.pile[h.position].empreinte === e) return;
    h.pile.push({ empreinte: e, libelle: libelle || 'modification' });
    if (h.pile.length > Q.HISTORIQUE_MAX) h.pile.shift();
    h.position = h.pile.length - 1;
  }

  function viderHistorique() {
    Q.historique.pile = [];
    Q.historique.position = -1;
  }

  function restaurer(sens) {
    const h = Q.historique;
    if (sens < 0 && Q.app.procedure && h.position === h.pile.length - 1 && h.pile.length) {
      const e = empreinteDossier();
      if (h.pile[h.pile.length - 1].empreinte !== e) {
        h.pile.push({ empreinte: e, libelle: 'état courant' });
        if (h.pile.length > Q.HISTORIQUE_MAX) h.pile.shift();
      }
      h.position = h.pile.length - 1;
    }
    const cible = h.position + sens;
    if (cible < 0 || cible >= h.pile.length) {
      Q.bulle(sens < 0 ? 'Rien de plus à annuler.' : 'Rien de plus à rétablir.');
      return false;
    }
    h.gele = true;
    let ok = false;
    try { ok = appliquerEtat(JSON.parse(h.pile[cible].empreinte), Q.app.indexCourant); } finally { h.gele = false; }
    if (ok) {
      h.position = cible;
      Q.bulle((sens < 0 ? 'Annulé' : 'Rétabli') + ' — ' + h.pile[cible].libelle);
    }
    return ok;
  }

  // --- Copie de secours -------------------------------------------------------------------------------

  let minuterieSecours = null;
  function deposerSecours() {
    clearTimeout(minuterieSecours);
    minuterieSecours = setTimeout(() => {
      if (!Q.app.procedure || !aDesModifications()) return;
      const nom = (Q.app.dossier || '').trim() || Q.app.procedure.nom;
      Q.ecrireStockage(CLE_SECOURS, JSON.stringify({ quand: new Date().toISOString(), nom, etat: empreinteDossier() }));
    }, 900);
  }

  function proposerSecours() {
    let copie;
    try { copie = JSON.parse(Q.lireStockage(CLE_SECOURS) || ''); } catch (e) { return; }
    if (!copie || typeof copie !== 'object' || !copie.etat) return;
    const quand = new Date(copie.quand);
    const bandeau = Q.$('bandeau-secours');
    bandeau.innerHTML = html`<p>Un dossier non enregistré a été retrouvé — <b>${copie.nom}</b>${Number.isNaN(quand.getTime()) ? '' : html`, ${Q.texteDate(quand)} à ${Q.texteHeure(quand)}`}.</p><div class="bandeau-actions"><button type="button" class="primaire" id="bt-reprendre">Le reprendre</button><button type="button" id="bt-oublier">L'oublier</button></div>`;
    bandeau.hidden = false;
    Q.$('bt-reprendre').addEventListener('click', () => {
      let etat;
      try { etat = JSON.parse(String(copie.etat)); } catch (e) { Q.bulle('Cette copie de secours est illisible.'); return; }
      if (!confirmerAbandon('Reprendre la copie les abandonnera.')) return;
      if (appliquerEtat(etat)) {
        bandeau.hidden = true;
        Q.bulle("Dossier repris là où vous l'aviez laissé.");
      }
    });
    Q.$('bt-oublier').addEventListener('click', () => {
      Q.ecrireStockage(CLE_SECOURS, '');
      bandeau.hidden = true;
    });
  }

  // --- Nouveau dossier ---------------------------------------------------------------------------------

  function nouveauDossier() {
    const p = procedureParId(Q.$('proc').value);
    if (!p) return;
    if (!confirmerAbandon('Repartir à zéro les abandonnera.')) return;
    Q.chargerProcedure(p, Q.app);
    Object.assign(Q.app, { dossier: '', carnet: '', distance: 0, alsace: false, piecesCochees: new Set(), indexCourant: -1 });
    viderHistorique();
    Q.mettreDate(Q.jourParDefaut(new Date()));
    Q.$('heure').value = Q.HEURE_DEFAUT;
    Q.construire();
    Q.app.repere = empreinteDossier();
    Q.crochet('majBarreActions');
    majMarque();
    Q.bulle('Nouveau dossier — même procédure, tout le reste remis à zéro.');
  }

  function installerDossier() {
    const entree = Q.$('fichier');
    entree.addEventListener('change', () => {
      const f = [...entree.files];
      entree.value = '';
      ouvrirFichiers(f);
    });
    document.addEventListener('click', (ev) => {
      if (ev.target.closest('[data-ouvrir-fichier]')) entree.click();
    });
    document.addEventListener('dragover', (ev) => ev.preventDefault());
    document.addEventListener('drop', (ev) => {
      const f = [...((ev.dataTransfer && ev.dataTransfer.files) || [])].filter((x) => /\.json$/i.test(x.name));
      if (!f.length) return;
      ev.preventDefault();
      ouvrirFichiers(f);
    });
    global.addEventListener('beforeunload', (ev) => {
      if (!aDesModifications()) return;
      ev.preventDefault();
      ev.returnValue = '';
    });
    Q.$('bt-nouveau').addEventListener('click', () => Q.nouveauDossier());
  }

  Object.assign(Q, {
    CLE_SECOURS, empreinteDossier, aDesModifications, marquerEnregistre, majMarque, confirmerAbandon, appliquerEtat,
    enregistrerDossier, ouvrirFichiers, memoriser, viderHistorique, restaurer,
    deposerSecours, proposerSecours, nouveauDossier, installerDossier,
  });
})(typeof window !== 'undefined' ? window : globalThis);
