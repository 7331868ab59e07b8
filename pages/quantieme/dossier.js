// pages/quantieme/dossier.js — le dossier ouvert et ses copies : un état devient le dossier ouvert,
// la marque « enregistré » et l'avertissement de sortie, le fichier du dossier (enregistrer, ouvrir,
// déposer), l'historique d'annulation, la copie de secours, « Nouveau dossier ».
// Publie (propriétés de window) : CLE_SECOURS, empreinteDossier, aDesModifications, marquerEnregistre,
// majMarque, confirmerAbandon, appliquerEtat, enregistrerDossier, ouvrirFichiers, deposerDossier,
// dessinerAgenda, memoriser, viderHistorique, restaurer, deposerSecours, proposerSecours, nouveauDossier,
// installerDossier.
// Attend : app.js, outils.js, calendrier.js, moteur.js, etat.js, ecran-depart.js, ecran-resultat.js ;
// à l'appel : montrerEcran. L'agenda (quand il est chargé après ce fichier) remplace deposerDossier et
// dessinerAgenda ; crochets facultatifs : majBarreActions, majBandeauRappels, synchroniserPortefeuille.
(function (global) {
  'use strict';

  const CLE_SECOURS = 'quantieme_secours';
  const QUESTION = 'Ce dossier comporte des modifications non enregistrées.';

  function empreinteDossier() {
    const e = etatDossier();
    return e ? JSON.stringify(e) : '';
  }

  function aDesModifications() {
    return !!app.procedure && empreinteDossier() !== app.repere;
  }

  // `empreinte` : le texte réellement écrit (fichier, lien, boîte) ; par défaut l'état courant.
  function marquerEnregistre(empreinte) {
    app.repere = typeof empreinte === 'string' && empreinte ? empreinte : empreinteDossier();
    crochet('majBarreActions');
    majMarque();
    // Un changement fait pendant l'enregistrement n'est pas dans le fichier : sa copie de secours reste.
    if (app.repere === empreinteDossier()) ecrireStockage(CLE_SECOURS, '');
  }

  function majMarque() {
    const modifie = aDesModifications();
    const m = $('marque-modif');
    if (m) m.textContent = modifie && app.repere ? '⬤ modifications non enregistrées' : '';
    if (modifie) deposerSecours();
  }

  // Vrai quand le dossier ouvert peut être remplacé : pas de modification perdue, ou l'utilisateur
  // accepte de les abandonner. Un dossier de l'agenda suit déjà ses changements.
  function confirmerAbandon(suite) {
    if (!aDesModifications()) return true;
    if (app.indexCourant >= 0 && typeof global.synchroniserPortefeuille === 'function') return true;
    return global.confirm(QUESTION + '\n\n' + suite + ' Continuer ?');
  }

  function appliquerEtat(etat, position) {
    const motif = motifRefus(etat);
    if (motif) { bulle(motif); return false; }
    const h = hydrater(etat);
    $('jur').value = h.procedure.juridiction;
    remplirProcedures(h.procedure.juridiction);
    $('proc').value = h.procedure.id;
    majSelecteurs();
    Object.assign(app, {
      procedure: h.procedure, depart: h.depart, dossier: h.dossier, distance: h.distance, alsace: h.alsace,
      carnet: h.carnet, piecesCochees: h.pieces, reponses: h.reponses,
    });
    app.vue.etapeOuverte = null;
    app.indexCourant = typeof position === 'number' ? position : -1;
    if (!historique.gele) viderHistorique();
    mettreDate(h.depart);
    $('heure').value = deuxChiffres(h.depart.getHours()) + ':' + deuxChiffres(h.depart.getMinutes());
    $('heure').hidden = !h.procedure.avecHeure;
    montrerEcran('frise');
    rafraichir();
    majFormulaire();
    majBoutonsDossier(true);
    app.repere = empreinteDossier();
    crochet('majBarreActions');
    majMarque();
    return true;
  }

  // --- Fichier ----------------------------------------------------------------------------------

  function telecharger(nom, texte, type) {
    const url = URL.createObjectURL(new Blob([texte], { type }));
    const a = document.createElement('a');
    a.href = url;
    a.download = nom;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 2000);
    return Promise.resolve(global.ordalisSortie === undefined ? true : global.ordalisSortie);
  }

  function enregistrerDossier() {
    const etat = etatDossier();
    if (!etat) { bulle("Choisissez d'abord une procédure."); return Promise.resolve(false); }
    const ecrit = JSON.stringify(etat);  // l'empreinte de ce qui part dans le fichier
    return telecharger(nomFichierDossier(app.dossier, etat.procedure), texteFichierDossier(etat), 'application/json')
      .then((ok) => {
        if (!ok) return false;
        marquerEnregistre(ecrit);
        bulle("Dossier enregistré — rangez le fichier avec l'affaire.");
        return true;
      });
  }

  // Sans agenda chargé : le portefeuille garde les états reçus, dans l'ordre.
  function deposerDossier(etat) {
    if (motifRefus(etat)) return -1;
    app.portefeuille.push(etat);
    return app.portefeuille.length - 1;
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
      for (const etat of etatsDuTexte(t) || []) {
        const i = global.deposerDossier(etat);
        if (i >= 0) { acceptes++; dernier = i; dernierEtat = etat; }
      }
    }, () => {}))).then(() => {
      if (!acceptes) { bulle('Aucun dossier lisible dans ce fichier.'); return 0; }
      crochet('majBandeauRappels');
      $('bt-agenda').hidden = false;
      if (acceptes === 1 && app.portefeuille.length === 1) {
        if (!confirmerAbandon('Ouvrir ce dossier les abandonnera.')) {
          bulle('Dossier ajouté à « Mes affaires » ; le dossier en cours reste ouvert.');
        } else if (appliquerEtat(dernierEtat, dernier)) {
          bulle('Dossier rouvert.');
        }
      } else {
        montrerEcran('agenda');
        bulle(acceptes + (acceptes > 1 ? ' dossiers ouverts' : ' dossier ouvert') + ' — ' + app.portefeuille.length +
          ' en tout dans l\'agenda.');
      }
      return acceptes;
    });
  }

  // Sans agenda chargé : la liste simple des affaires, chacune rouvrable.
  function dessinerAgenda() {
    const zone = $('agenda-contenu');
    if (!zone) return;
    if (!app.portefeuille.length) { zone.innerHTML = html`<p class="empty-state">Aucune affaire pour le moment.</p>`; return; }
    zone.innerHTML = html`<ul class="affaires">${app.portefeuille.map((etat, i) => {
      const p = procedureParId(etat.procedure);
      const nom = (etat.dossier || '').trim() || (p ? p.nom : etat.procedure);
      const d = jourDeCle(etat.depart);
      return html`<li><button type="button" class="affaire" data-i="${i}"><b>${nom}</b><span class="gris">${
        p ? p.nom : ''}${d ? html` · ${texteDate(d)}` : ''}</span></button></li>`;
    })}</ul>`;
  }

  function ouvrirAffaire(i) {
    const etat = app.portefeuille[i];
    if (!etat || !confirmerAbandon('Ouvrir ce dossier les abandonnera.')) return;
    appliquerEtat(etat, i);
  }

  // --- Annuler, rétablir ---------------------------------------------------------------------------

  function memoriser(libelle) {
    const h = historique;
    if (h.gele || !app.procedure) return;
    h.pile.splice(h.position + 1);
    const e = empreinteDossier();
    if (h.position >= 0 && h.pile[h.position] && h.pile[h.position].empreinte === e) return;
    h.pile.push({ empreinte: e, libelle: libelle || 'modification' });
    if (h.pile.length > HISTORIQUE_MAX) h.pile.shift();
    h.position = h.pile.length - 1;
  }

  function viderHistorique() {
    historique.pile = [];
    historique.position = -1;
  }

  function restaurer(sens) {
    const h = historique;
    if (sens < 0 && app.procedure && h.position === h.pile.length - 1 && h.pile.length) {
      const e = empreinteDossier();
      if (h.pile[h.pile.length - 1].empreinte !== e) {
        h.pile.push({ empreinte: e, libelle: 'état courant' });
        if (h.pile.length > HISTORIQUE_MAX) h.pile.shift();
      }
      h.position = h.pile.length - 1;
    }
    const cible = h.position + sens;
    if (cible < 0 || cible >= h.pile.length) {
      bulle(sens < 0 ? 'Rien de plus à annuler.' : 'Rien de plus à rétablir.');
      return false;
    }
    h.gele = true;
    let ok = false;
    try { ok = appliquerEtat(JSON.parse(h.pile[cible].empreinte), app.indexCourant); } finally { h.gele = false; }
    if (ok) {
      h.position = cible;
      bulle((sens < 0 ? 'Annulé' : 'Rétabli') + ' — ' + h.pile[cible].libelle);
    }
    return ok;
  }

  // --- Copie de secours -------------------------------------------------------------------------------

  let minuterieSecours = null;
  function deposerSecours() {
    clearTimeout(minuterieSecours);
    minuterieSecours = setTimeout(() => {
      if (!app.procedure || !aDesModifications()) return;
      const nom = (app.dossier || '').trim() || app.procedure.nom;
      ecrireStockage(CLE_SECOURS, JSON.stringify({ quand: new Date().toISOString(), nom, etat: empreinteDossier() }));
    }, 900);
  }

  function proposerSecours() {
    let copie;
    try { copie = JSON.parse(lireStockage(CLE_SECOURS) || ''); } catch (e) { return; }
    if (!copie || typeof copie !== 'object' || !copie.etat) return;
    const quand = new Date(copie.quand);
    const bandeau = $('bandeau-secours');
    bandeau.innerHTML = html`<p>Un dossier non enregistré a été retrouvé — <b>${copie.nom}</b>${Number.isNaN(quand.getTime()) ? '' : html`, ${texteDate(quand)} à ${texteHeure(quand)}`}.</p><div class="bandeau-actions"><button type="button" class="primaire" id="bt-reprendre">Le reprendre</button><button type="button" id="bt-oublier">L'oublier</button></div>`;
    bandeau.hidden = false;
    $('bt-reprendre').addEventListener('click', () => {
      let etat;
      try { etat = JSON.parse(String(copie.etat)); } catch (e) { bulle('Cette copie de secours est illisible.'); return; }
      if (!confirmerAbandon('Reprendre la copie les abandonnera.')) return;
      if (appliquerEtat(etat)) {
        bandeau.hidden = true;
        bulle("Dossier repris là où vous l'aviez laissé.");
      }
    });
    $('bt-oublier').addEventListener('click', () => {
      ecrireStockage(CLE_SECOURS, '');
      bandeau.hidden = true;
    });
  }

  // --- Nouveau dossier ---------------------------------------------------------------------------------

  function nouveauDossier() {
    const p = procedureParId($('proc').value);
    if (!p) return;
    if (!confirmerAbandon('Repartir à zéro les abandonnera.')) return;
    chargerProcedure(p, app);
    Object.assign(app, { dossier: '', carnet: '', distance: 0, alsace: false, piecesCochees: new Set(), indexCourant: -1 });
    viderHistorique();
    mettreDate(jourParDefaut(new Date()));
    $('heure').value = HEURE_DEFAUT;
    construire();
    app.repere = empreinteDossier();
    crochet('majBarreActions');
    majMarque();
    bulle('Nouveau dossier — même procédure, tout le reste remis à zéro.');
  }

  function installerDossier() {
    const entree = $('fichier');
    entree.addEventListener('change', () => {
      const f = [...entree.files];
      entree.value = '';
      ouvrirFichiers(f);
    });
    document.addEventListener('click', (ev) => {
      if (ev.target.closest('[data-ouvrir-fichier]')) entree.click();
      const a = ev.target.closest('.affaire');
      if (a) ouvrirAffaire(Number(a.dataset.i));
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
    $('bt-nouveau').addEventListener('click', () => global.nouveauDossier());
  }

  Object.assign(global, {
    CLE_SECOURS, empreinteDossier, aDesModifications, marquerEnregistre, majMarque, confirmerAbandon, appliquerEtat,
    enregistrerDossier, ouvrirFichiers, deposerDossier, dessinerAgenda, memoriser, viderHistorique, restaurer,
    deposerSecours, proposerSecours, nouveauDossier, installerDossier,
  });
})(typeof window !== 'undefined' ? window : globalThis);
