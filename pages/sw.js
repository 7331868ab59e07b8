// sw.js — le service worker de l'édition web : une copie hors ligne de la suite.
// Installation : toute la coquille (COQUILLE et les packs des codes livrés) est mise en cache, ou rien.
// Requêtes de la même origine : polices et images d'abord depuis le cache ; le reste d'abord depuis le
// réseau (revalidé), la copie servant hors ligne, et l'accueil à défaut. Les autres origines ne passent jamais par ici.
'use strict';
const VERSION = 'ordalis-v57';
const COQUILLE = [
  './',
  'Hub.html', 'index.html', 'flashcards.html', 'fiches-arret.html', 'codes.html', 'diligences.html',
  'Rivivirorurave.html', 'considerant.html', 'quantieme.html', 'decouvrir-diligences.html', 'confidentialite.html',
  'style.css', 'theme.js', 'taille.js', 'donnees.js', 'balisage.js', 'agenda-ics.js', 'ecriture-csv.js', 'telechargement.js', 'clavier.js', 'etiquettes.js', 'navigation.js', 'commun.js',
  'jurisprudence.js', 'migration.js', 'pwa.js', 'recherche.js', 'fouille.js', 'aujourdhui.js', 'palette.js',
  'liens-juridiques.js', 'textes-codes.js', 'articles-cites.js', 'exemples.js', 'cartes-exemples.js', 'sigles.js',
  'docx.js', 'rappels.js', 'aide.js', 'copies-securite.js', 'cours.js', 'icones.js', 'vides.js', 'quantieme-referentiel.js',
  'liens-legifrance.js', 'termes.js', 'diligences.css', 'bibliotheque.js', 'bibliotheque/catalogue.js',
  'diligences/1-etat-et-profils.js', 'diligences/2-interface.js', 'diligences/3-dossiers.js',
  'diligences/4-outils.js', 'diligences/5-demarrage.js', 'diligences/6-complements.js',
  'quantieme/quantieme.css', 'quantieme/suivi.css', 'quantieme/agenda-vue.js', 'quantieme/agenda.js',
  'quantieme/app.js', 'quantieme/boite.js', 'quantieme/cadre.js', 'quantieme/calendrier.js',
  'quantieme/dossier.js', 'quantieme/ecran-depart.js', 'quantieme/ecran-resultat.js', 'quantieme/essais.js',
  'quantieme/etat.js', 'quantieme/exports.js', 'quantieme/frise.js', 'quantieme/impressions.js', 'quantieme/lien.js',
  'quantieme/liens.js', 'quantieme/moteur.js', 'quantieme/outils.js', 'quantieme/panneau.js', 'quantieme/partage.js',
  'quantieme/points.js', 'quantieme/preferences.js', 'quantieme/recherche.js', 'quantieme/sorties.js',
  'manifest.json',
  'fonts/fonts.css',
  'fonts/FunnelSans-variable-latin.woff2', 'fonts/FunnelDisplay-variable-latin.woff2',
  'fonts/Archivo-variable-latin.woff2', 'fonts/Archivo-variable-latin-ext.woff2',
  'fonts/ZillaSlab-400-latin.woff2', 'fonts/ZillaSlab-400-latin-ext.woff2',
  'fonts/ZillaSlab-500-latin.woff2', 'fonts/ZillaSlab-500-latin-ext.woff2',
  'fonts/ZillaSlab-600-latin.woff2', 'fonts/ZillaSlab-600-latin-ext.woff2',
  'fonts/ZillaSlab-700-latin.woff2', 'fonts/ZillaSlab-700-latin-ext.woff2',
  'fonts/IBMPlexMono-400-latin.woff2', 'fonts/IBMPlexMono-400-latin-ext.woff2',
  'fonts/IBMPlexMono-500-latin.woff2', 'fonts/IBMPlexMono-500-latin-ext.woff2',
  'icons/favicon.svg', 'icons/icon-180.png', 'icons/icon-192.png', 'icons/icon-512.png',
];
const STATIQUE = /\.(woff2|png|svg|jpg)$/;

// Les codes livrés avec la suite : leurs scripts de pack rejoignent la coquille, pour qu'un code que la
// bibliothèque dit « sur cet appareil » se lise et se cherche hors ligne. Le catalogue, écrit pour une
// page, pose window.ORDALIS_CATALOGUE.
self.window = self;
if (typeof importScripts === 'function') importScripts('bibliotheque/catalogue.js');
function packsLivres(catalogue) {
  const codes = catalogue && Array.isArray(catalogue.codes) ? catalogue.codes : [];
  return codes.filter(c => c && c.inclus === true && /^[a-z0-9-]+$/.test(c.slug || ''))
    .map(c => 'bibliotheque/' + c.slug + '.js');
}

self.addEventListener('install', ev => {
  ev.waitUntil((async () => {
    const cache = await caches.open(VERSION);
    // addAll échoue en entier dès qu'une adresse manque : une coquille incomplète n'est jamais activée.
    const adresses = COQUILLE.concat(packsLivres(self.ORDALIS_CATALOGUE));
    await cache.addAll(adresses.map(a => new Request(a, { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', ev => {
  ev.waitUntil((async () => {
    const noms = await caches.keys();
    await Promise.all(noms.filter(n => n !== VERSION).map(n => caches.delete(n)));
    await self.clients.claim();
  })());
});

function stocker(requete, reponse) {
  caches.open(VERSION).then(c => c.put(requete, reponse)).catch(() => {});
}

async function depuisLeCache(requete) {
  const cache = await caches.open(VERSION);
  return (await cache.match(requete, { ignoreSearch: true })) || (await cache.match('Hub.html'));
}

self.addEventListener('fetch', ev => {
  const requete = ev.request;
  if (requete.method !== 'GET') return;
  const url = new URL(requete.url);
  if (url.origin !== self.location.origin) return;

  if (STATIQUE.test(url.pathname)) {
    ev.respondWith((async () => {
      const cache = await caches.open(VERSION);
      const trouve = await cache.match(requete);
      if (trouve) return trouve;
      const reponse = await fetch(requete);
      stocker(requete, reponse.clone());
      return reponse;
    })());
    return;
  }

  ev.respondWith((async () => {
    try {
      const reponse = requete.mode === 'navigate'
        ? await fetch(requete.url, { cache: 'no-cache', credentials: 'same-origin' })
        : await fetch(requete, { cache: 'no-cache' });
      if (reponse.ok) {
        // Une copie par chemin : la requête d'origine sans sa partie ?… ni #….
        const cle = url.pathname.endsWith('/') ? requete : new Request(url.origin + url.pathname);
        stocker(cle, reponse.clone());
      }
      return reponse;
    } catch (e) {
      const copie = await depuisLeCache(requete);
      if (copie) return copie;
      throw e;
    }
  })());
});
